// Prints the page channel's script as the program puts it into a page, for the tests that run it
// under node: PrintChannelScript TOKEN PAGE-URL.

#include "browser/ChannelScript.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: PrintChannelScript TOKEN PAGE-URL\n", stderr);
        return 2;
    }
    const QByteArray script = TolveraUnit::ExternalObjectScript(QString::fromUtf8(argv[1]),
                                                                QUrl(QString::fromUtf8(argv[2])))
                                  .toUtf8();
    return std::fwrite(script.constData(), 1, static_cast<std::size_t>(script.size()), stdout) ==
                   static_cast<std::size_t>(script.size())
               ? 0
               : 1;
}
