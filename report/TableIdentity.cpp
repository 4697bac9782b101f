/*
 * Describes a table file for the report, taking its name, size and date from the file system and
 * its rule from the stamp inside.
 */
#include "report/TableIdentity.h"

#include "tablebuild/TableStamp.h"

#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace Report {

TTableIdentity IdentifyTable(const QString& path) {
    TTableIdentity identity;
    if (path.isEmpty())
        return identity;
    const QFileInfo info(path);
    identity.Used = true;
    identity.Name = info.fileName();
    identity.Path = info.absoluteFilePath();
    identity.Size = info.size();
    identity.Modified = info.lastModified().toString(Qt::ISODate);
    // A file that cannot be opened, or holds no stamp, keeps its other details and leaves Rule
    // empty.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (const std::optional<TableBuild::TRule> rule = TableBuild::StampedRule(fd))
            identity.Rule = QString::fromLatin1(TableBuild::RuleName(*rule));
        ::close(fd);
    }
    return identity;
}

} // namespace Report
