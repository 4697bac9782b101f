#pragma once
// One language at a time for the command-line tools: Japanese under a Japanese locale, English
// otherwise, for the tools' own texts, for the run-time library's failure texts and for the C
// library's error texts (strerror).
//
// The tools' texts are English in the source and translated to Japanese; the run-time library's
// texts are the window's own Japanese and translated to English. Both catalogues are built into
// the tools (see README in this folder for how a tool adds its texts).

#include <functional>
#include <string>

namespace ToolText {

enum class TLanguage { English, Japanese };

// Reads one environment variable; null when it is not set.
using TEnvironment = std::function<const char*(const char* name)>;

// The language of messages that the C library would choose: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty names the locale; none, "C" or "POSIX" means English (the C
// library then ignores LANGUAGE too). Otherwise the first entry of LANGUAGE (a colon-separated
// list) that is Japanese or English decides, and without one the locale's language does.
TLanguage MessageLanguage(const TEnvironment& environment);

// Sets the process up to speak one language; call it once, right after the QCoreApplication is
// made (which sets every category of the C library's locale from the environment). Afterwards:
// - the C library's locale is "C" for everything but its character set and its messages, so that
//   numbers are always written and read with "."; Qt's default locale is "C" for the same reason;
// - messages (strerror) are Japanese when the language is, and the C library has the locale;
// - the catalogue that the language needs is installed as a translator.
// Returns the language chosen.
TLanguage UseMessageLanguage();

// For a window beside the tools (the list window): the catalogue of the tools' texts, which the
// site-list library speaks, installed when the language is Japanese; nothing else changes (the
// C library's locale, Qt's default locale and the window's own Japanese texts stay as they are).
void UseToolTexts(TLanguage language);

} // namespace ToolText
