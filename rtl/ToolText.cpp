#include "rtl/ToolText.h"

#include <cstring>

namespace ToolCommon {

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QString SystemText(int error) {
    char buffer[256];
    // The GNU strerror_r returns a pointer that may or may not be the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString PathText(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

} // namespace ToolCommon
