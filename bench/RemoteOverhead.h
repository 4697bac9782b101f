#pragma once
// The remote batch's cost per request beyond the service's own time, against a loopback fake
// service that answers at once.

#include <QString>

namespace Bench {

// One line for the summary: the overhead per request in milliseconds with the figures it comes
// from, or "n/a (why)".
QString RemoteOverheadFigure();

} // namespace Bench
