"""Half-mesh codes and ground amplification factors of sites in Japan, for NumPy and pandas.

The same code as the Tolvera window and tolvera-lookup, so every code and every Tokyo Datum
position agrees with them digit for digit:

    >>> import tolvera
    >>> tolvera.mesh_codes([35.6895], [139.6917])
    array([533945252], dtype=uint32)
    >>> with tolvera.Table() as table:
    ...     table.factors([533945252])

to_tokyo(lat, lon)    WGS 84 -> Tokyo Datum (two float32 arrays)
mesh_codes(lat, lon)  the 9-digit 500 m half-mesh codes (uint32; 0 for no code)
Table(path=None)      500Mesh.dat, with factors(codes) (float64; NaN for no data)
table_places()        where Table() looks for 500Mesh.dat

Positions outside Japan (latitude 20 to 46, longitude 122 to 154) get no code, as in
tolvera-lookup; errors=True says why for each position.
"""

# The module takes and gives NumPy arrays: without NumPy, say so at import, not at the first call.
import numpy  # noqa: F401

from ._core import Table, __version__, mesh_codes, table_places, to_tokyo

__all__ = ["Table", "mesh_codes", "table_places", "to_tokyo", "__version__"]
