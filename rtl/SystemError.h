#pragma once
// The C library's descriptions of error numbers ("No such file or directory"), in the language of
// the user's messages.

#include <QString>

namespace SysUtils {

// The description of an error number, in the language of the process's messages locale (which
// the window's application object sets from the environment, and the tools from their language).
QString SystemErrorText(int error);

// For code loaded into a process that never took its messages locale from the environment, as a
// Python interpreter (which sets only the character set): from now on SystemErrorText speaks the
// language of the environment's messages locale (LC_ALL, LC_MESSAGES, LANG; LANGUAGE as the C
// library reads it), without changing the process's own locale. Nothing changes when the
// environment names a locale that is not installed.
void DescribeErrorsInEnvironmentLanguage();

} // namespace SysUtils
