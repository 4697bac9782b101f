#pragma once
// Points the program's settings store at a fresh temporary folder for the life of one object,
// so a test can set the hazard service's address without touching the user's real settings.
//
//     TestSupport::FakeHazardService service;
//     TestSupport::TempSettings settings(service.BaseUrl());
//     // Hazard::ServiceBaseUrl() now returns service.BaseUrl().
//
// Both QSettings (user and system scope, native and INI format) in this process and
// XDG_CONFIG_HOME (for programs the test starts) are redirected; the destructor puts both back.
// Only QSettings objects created while it lives see the temporary store. Not for use from two
// threads at once, and one at a time per process.

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <optional>
#include <string>

namespace TestSupport {

class TempSettings {
public:
    TempSettings();
    // Also writes the service address (key service/baseUrl).
    explicit TempSettings(const QString& serviceBaseUrl);
    explicit TempSettings(const std::string& serviceBaseUrl);
    ~TempSettings();
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    void SetServiceBaseUrl(const QString& url);
    // Any key of the program's settings, written at once.
    void SetValue(const QString& key, const QVariant& value);
    void Remove(const QString& key);

    // Replaces the settings file with this text, as a user writes it by hand (QSettings would
    // quote a value with a comma; a hand-written one often is not). QSettings may keep reading
    // the text it read before when the new one has the same size within the same second.
    void WriteFile(const QByteArray& text);

    // The folder standing in for ~/.config.
    QString ConfigDir() const;
    // The program's settings file inside it (Tolvera/Tolvera.conf).
    QString SettingsFile() const;

private:
    QTemporaryDir FDir;
    std::optional<QByteArray> FOldXdg;
};

} // namespace TestSupport
