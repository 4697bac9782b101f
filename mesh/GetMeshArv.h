#pragma once
// The window's local lookup, the last step of 取得, without widgets.

#include "mesh/MeshTable.h"

#include <QString>
#include <functional>

namespace TolveraUnit {

// The window's local lookup (the last step of 取得) without widgets: the form passes where the
// table is, the two typed texts, and setters for its "MeshCode:" and "500m Mesh:" boxes.
// Opens the table first; a failure to open (EFOpenError) is the only error that leaves it.
// Everything after the open runs under a trap that swallows every error silently, and the file
// is closed on every path.
void GetMeshArvCore(const QString& TablePath, const QString& LatText, const QString& LonText,
                    const std::function<void(const QString&)>& SetMeshCode,
                    const std::function<void(const QString&)>& SetFactor);

} // namespace TolveraUnit
