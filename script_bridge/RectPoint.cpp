/*
 * Converts toolkit rectangles to exclusive edges and destroys wrapped values with their wrapper.
 */
#include "script_bridge/RectPoint.h"

namespace Automation {

TRect TRect::FromQRect(const QRect& r) {
    // QRect::right() is left + width - 1, one short of the edge wanted here.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TRectPointWrapper::~TRectPointWrapper() {
    delete FObject;
}

} // namespace Automation
