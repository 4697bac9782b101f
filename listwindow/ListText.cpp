#include "listwindow/ListText.h"

#include "rtl/ToolLanguage.h"

#include <cstdlib>

namespace ListWindow {

bool Japanese() {
    static const bool japanese = ToolCommon::MessageLanguage([](const char* name) -> const char* {
                                     return std::getenv(name);
                                 }) == ToolCommon::TLanguage::Japanese;
    return japanese;
}

void UseLanguage() {
    ToolCommon::UseToolTexts(Japanese() ? ToolCommon::TLanguage::Japanese
                                        : ToolCommon::TLanguage::English);
}

QString NotAskedText() {
    return Text("サービスにまだ照会していません", "not asked yet");
}

} // namespace ListWindow
