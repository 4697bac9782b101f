#include "script_bridge/Automation.h"

namespace Automation {

void InitializeUnit() {
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    TClassMap* map = GetClassMap();
    map->AddClass<TObject, TObjectWrapper>();
}

} // namespace Automation
