#pragma once
// The area the local table covers, as the window judges a typed position by it.
//
// The table's records run from the half square at 20° N, 122° E to the one at 46° N, 154° E of
// the Tokyo Datum (their south-west corners). Outside that area the half-mesh code's digits wrap
// around (a southern latitude truncates to a northern index, a longitude below 100° puts a minus
// sign into the code) and name some other square, often a real one in Japan: the window shows no
// code and no factor there, and says why.

#include "mesh/MeshCode.h"
#include "rtl/SysUtils.h"

namespace TolveraUnit {

// The half squares from the one at 20° N, 122° E to the one at 46° N, 154° E: Tokyo Datum
// latitude from 20° up to the north edge of the last record's half square (46° 0' 15"), and
// longitude from 122° up to its east edge (154° 0' 22.5"), tested on the float32 values; NaN is
// outside.
bool InTableArea(const TLatLon& tokyo);

// A typed position (WGS 84, as read from the boxes) whose Tokyo Datum position lies outside the
// table's area. Its message, in the window's Japanese, names the position, the area and the
// likely mistake: "緯度 -35.6895、経度 139.6917 は 500Mesh.dat の範囲（日本測地系で緯度 20～46 度、
// 経度 122～154 度）の外です。マイナスの符号が余分ではありませんか".
// The position is named by the texts given (the boxes' texts, blanks dropped), else by the
// shortest texts of its float32 values.
class EOutsideTableArea : public Exception {
public:
    explicit EOutsideTableArea(const TLatLon& typed, const QString& latText = QString(),
                               const QString& lonText = QString());
};

} // namespace TolveraUnit
