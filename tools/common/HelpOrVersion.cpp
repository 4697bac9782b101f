/*
 * Splits the two common options into a step that notes them in flags and a step that prints the
 * answer those flags ask for.
 */
#include "tools/common/HelpOrVersion.h"

#include "rtl/ToolText.h"

namespace ToolCommon {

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
    // Help wins when both flags are set: --help --version prints the help text alone.
    if (asked.Help)
        ToolText::Print(stdout, helpText);
    else if (asked.Version)
        ToolText::Print(stdout, QStringLiteral("%1 %2\n").arg(QLatin1String(program),
                                                              QLatin1String(TOLVERA_VERSION)));
    return asked.Help || asked.Version;
}

} // namespace ToolCommon
