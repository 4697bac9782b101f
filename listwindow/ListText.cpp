#include "listwindow/ListText.h"

#include <QByteArray>
#include <QtGlobal>

namespace ListWindow {

bool Japanese() {
    static const bool japanese = [] {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QByteArray value = qgetenv(name);
            if (!value.isEmpty())
                return value.startsWith("ja");
        }
        return false;
    }();
    return japanese;
}

QString NotAskedText() {
    return Text("サービスにまだ照会していません", "not asked yet");
}

} // namespace ListWindow
