#include "mesh/TableLocation.h"

#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "rtl/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

namespace TolveraUnit {

QString TableBeside(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(TableFileName));
}

QString UserTablePath() {
    // The generic data folder, not the application's: it does not depend on the organisation and
    // application names that only a QCoreApplication knows, so the tools and the Python module
    // find the same file as the window.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return QString();
    return QDir(data).filePath(QStringLiteral("Tolvera/") + QLatin1String(TableFileName));
}

QStringList TablePlaces(const QString& programFolder) {
    QStringList places{TableBeside(programFolder)};
    const QString user = UserTablePath();
    if (!user.isEmpty() && !places.contains(user))
        places << user;
    return places;
}

QString FindTable(const QString& programFolder) {
    for (const QString& place : TablePlaces(programFolder))
        if (QFileInfo(place).exists() || QFileInfo(place).isSymLink())
            return place;
    return QString();
}

QString TableToRead(const QString& programFolder) {
    const QString found = FindTable(programFolder);
    if (!found.isEmpty())
        return found;
    const QStringList places = TablePlaces(programFolder);
    throw EFOpenError(places.first(),
                      QStringLiteral("%1 (探した場所: %2)")
                          .arg(SysUtils::SystemErrorText(ENOENT), places.join(u", ")));
}

} // namespace TolveraUnit
