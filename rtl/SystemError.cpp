#include "rtl/SystemError.h"

#include <atomic>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace SysUtils {

namespace {

// The environment's messages and character set, once asked for; never freed (it lives as long
// as the process may describe an error).
std::atomic<locale_t> gEnvironmentMessages{static_cast<locale_t>(nullptr)};

} // namespace

QString SystemErrorText(int error) {
    if (const locale_t messages = gEnvironmentMessages.load()) {
        // strerror_l's text is the locale's own until the next call in the same locale: copied
        // at once.
        return QString::fromLocal8Bit(strerror_l(error, messages));
    }
    char buffer[256];
    // The GNU strerror_r returns a pointer that may or may not be the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

void DescribeErrorsInEnvironmentLanguage() {
    if (gEnvironmentMessages.load())
        return;
    // The character set too: the C library converts its messages to it.
    const locale_t messages =
        newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!messages)
        return;
    locale_t none = static_cast<locale_t>(nullptr);
    if (!gEnvironmentMessages.compare_exchange_strong(none, messages))
        freelocale(messages);
}

} // namespace SysUtils
