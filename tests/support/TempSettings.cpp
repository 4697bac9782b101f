/*
 * Redirects QSettings and XDG_CONFIG_HOME to a temporary folder on construction and restores them
 * on destruction. The setters open a short-lived QSettings for each call, so they follow the
 * redirected paths, while WriteFile goes past QSettings to the file itself.
 */
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdlib>

namespace TestSupport {

namespace {

void PointSettingsAt(const QString& user, const QString& system) {
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, user);
        QSettings::setPath(format, QSettings::SystemScope, system);
    }
}

} // namespace

TempSettings::TempSettings() {
    if (!FDir.isValid())
        qFatal("TempSettings: no temporary folder: %s", qPrintable(FDir.errorString()));
    // The optional keeps an unset variable apart from an empty one, so the destructor can unset it
    // or put the empty value back.
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        FOldXdg = qgetenv("XDG_CONFIG_HOME");
    QDir(FDir.path()).mkpath(QStringLiteral("config"));
    QDir(FDir.path()).mkpath(QStringLiteral("system"));
    qputenv("XDG_CONFIG_HOME", ConfigDir().toLocal8Bit());
    // The system scope too: a machine-wide file must not leak into a test.
    PointSettingsAt(ConfigDir(), FDir.filePath(QStringLiteral("system")));
}

// Delegating first means the paths are already redirected when the address is written; otherwise
// it would land in the user's own settings.
TempSettings::TempSettings(const QString& serviceBaseUrl) : TempSettings() {
    SetServiceBaseUrl(serviceBaseUrl);
}

TempSettings::TempSettings(const std::string& serviceBaseUrl)
    : TempSettings(QString::fromStdString(serviceBaseUrl)) {}

TempSettings::~TempSettings() {
    if (FOldXdg)
        qputenv("XDG_CONFIG_HOME", *FOldXdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    // Qt's own defaults on this platform.
    const QString user = FOldXdg && !FOldXdg->isEmpty()
                             ? QString::fromLocal8Bit(*FOldXdg)
                             : QDir::homePath() + QStringLiteral("/.config");
    // An empty XDG_CONFIG_HOME counts as unset here, so the user path becomes ~/.config.
    PointSettingsAt(user, QStringLiteral("/etc/xdg"));
}

void TempSettings::SetServiceBaseUrl(const QString& url) {
    SetValue(QStringLiteral("service/baseUrl"), url);
}

void TempSettings::WriteFile(const QByteArray& text) {
    // QFile does not create folders, and Tolvera/ may not exist before the first write.
    QDir().mkpath(QFileInfo(SettingsFile()).path());
    QFile file(SettingsFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("TempSettings: cannot write %s", qPrintable(SettingsFile()));
}

void TempSettings::SetValue(const QString& key, const QVariant& value) {
    QSettings settings(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    settings.setValue(key, value);
    // Writes the file before returning, so a program started next sees the value.
    settings.sync();
}

void TempSettings::Remove(const QString& key) {
    QSettings settings(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    settings.remove(key);
    settings.sync();
}

QString TempSettings::ConfigDir() const {
    return FDir.filePath(QStringLiteral("config"));
}

QString TempSettings::SettingsFile() const {
    return ConfigDir() + QStringLiteral("/Tolvera/Tolvera.conf");
}

} // namespace TestSupport
