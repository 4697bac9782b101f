"""The Python user's way to a map of a site list: pandas read_csv, then folium's HTML map with a
fast marker cluster. Prints the seconds it took: python3 list_map_baseline.py LIST OUT.html"""
import sys
import time

sys.path.insert(0, "/usr/lib/python3/dist-packages")  # Debian's folium before any other
start = time.perf_counter()
import folium  # noqa: E402
import pandas  # noqa: E402
from folium.plugins import FastMarkerCluster  # noqa: E402

sites = pandas.read_csv(sys.argv[1])
site_map = folium.Map(location=[36, 138], zoom_start=5)
FastMarkerCluster(sites[["lat", "lon"]].values.tolist()).add_to(site_map)
site_map.save(sys.argv[2])
print(f"{time.perf_counter() - start:.3f}")
