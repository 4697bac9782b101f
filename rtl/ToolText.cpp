#include "rtl/ToolText.h"

#include "rtl/SystemError.h"

#include <cstring>

namespace ToolText {

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QString SystemText(int error) {
    return SysUtils::SystemErrorText(error);
}

QString PathText(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

} // namespace ToolText
