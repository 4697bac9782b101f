#pragma once
// The wrapper catalogue: the wrapper classes the start-up step registers, and the rectangle and
// point value classes.

#include "script_bridge/CheckLstWrappers.h"
#include "script_bridge/CollectionWrappers.h"
#include "script_bridge/ComCtrlWrappers.h"
#include "script_bridge/ComponentWrappers.h"
#include "script_bridge/GraphicsWrappers.h"
#include "script_bridge/GridsWrappers.h"
#include "script_bridge/MenusWrappers.h"
#include "script_bridge/RectPoint.h"
