#pragma once
// The common controls: header, status bar, tab and page controls, tree and list views.

#include "toolkit/HeaderControl.h"
#include "toolkit/ListView.h"
#include "toolkit/StatusBar.h"
#include "toolkit/TabControls.h"
#include "toolkit/TreeView.h"
