/*
 * Settles on Japanese or English from the environment and gives the same answer to the window's
 * own texts and to the tools' catalogue.
 */
#include "listwindow/ListText.h"

#include "rtl/ToolLanguage.h"

#include <cstdlib>

namespace ListWindow {

bool Japanese() {
    static const bool japanese = ToolText::MessageLanguage([](const char* name) -> const char* {
                                     return std::getenv(name);
                                 }) == ToolText::TLanguage::Japanese;
    return japanese;
}

void UseLanguage() {
    ToolText::UseToolTexts(Japanese() ? ToolText::TLanguage::Japanese
                                      : ToolText::TLanguage::English);
}

QString ListFileFilter() {
    // Qt splits this text at each ;; into separate filter choices.
    return Text("地点一覧 (*.csv *.txt *.tsv *.xlsx *.ods);;すべてのファイル (*)",
                "Site lists (*.csv *.txt *.tsv *.xlsx *.ods);;All files (*)");
}

QString NotAskedText() {
    return Text("サービスにまだ照会していません", "not asked yet");
}

} // namespace ListWindow
