#pragma once
// The window's local lookup, the last step of 取得, without widgets.

#include "mesh/MeshTable.h"

#include <QString>
#include <functional>

namespace TolveraUnit {

// The window's local lookup (the last step of 取得) without widgets: the form passes where the
// table is, the two typed texts, and setters for its "MeshCode:" and "500m Mesh:" boxes.
// Opens the table first; a failure to open (EFOpenError) leaves it. A typed position whose Tokyo
// Datum position lies outside the table's area (TableArea.h) gets no code: both boxes are set
// empty and EOutsideTableArea leaves it. Every other error after the open is swallowed silently,
// and the file is closed on every path.
void GetMeshArvCore(const QString& TablePath, const QString& LatText, const QString& LonText,
                    const std::function<void(const QString&)>& SetMeshCode,
                    const std::function<void(const QString&)>& SetFactor);

} // namespace TolveraUnit
