#pragma once

#include <QImage>

namespace TolveraUnit {

// The program's icon drawn at size x size pixels, 32 bits a pixel: the window uses it at 48, and
// the build renders the desktop's icon files from it, so there is one picture at every size.
QImage ApplicationIconImage(int size);

} // namespace TolveraUnit
