// Writes the program's icon as the PNG files of the desktop's icon theme:
//   tolvera-render-icons OUTDIR NAME SIZE...  ->  OUTDIR/<SIZE>x<SIZE>/apps/NAME.png

#include "app/AppIcon.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

// Returns 2 for bad arguments and 1 when a folder or file cannot be written. Sizes are handled one
// by one, so icons written before a bad size stay on disk.
int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTDIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "%s: not an icon size: %s\n", argv[0], argv[i]);
            return 2;
        }
        // The one size fills both %2 places: 48 gives OUTDIR/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        // mkpath also succeeds when the folder exists, so a rerun works; if it fails, no icon is
        // rendered.
        if (!QDir().mkpath(folder) || !TolveraUnit::ApplicationIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
