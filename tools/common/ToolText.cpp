/*
 * Carries text between Qt strings and a console program's bytes: output leaves as UTF-8, while
 * paths are read in the local encoding. The help and version answers go out through the same
 * Print.
 */
#include "tools/common/ToolText.h"

#include "rtl/SystemError.h"

#include <cstring>

namespace ToolCommon {

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The length is passed explicitly, so an embedded null is written too, and no newline is
    // added.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QString SystemText(int error) {
    return SysUtils::SystemErrorText(error);
}

QString PathText(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

bool THelpOrVersion::TakeHelpOrVersion(const std::string& arg) {
    if (arg == "--help" || arg == "-h")
        Help = true;
    else if (arg == "--version")
        Version = true;
    else
        return false;
    return true;
}

bool AnswerHelpOrVersion(const THelpOrVersion& asked, const char* program,
                         const QString& helpText) {
    // Help is tested first, so it is the only answer when both are asked for.
    if (asked.Help)
        Print(stdout, helpText);
    else if (asked.Version)
        Print(stdout, QStringLiteral("%1 %2\n").arg(QLatin1String(program),
                                                    QLatin1String(TOLVERA_VERSION)));
    return asked.Help || asked.Version;
}

} // namespace ToolCommon
