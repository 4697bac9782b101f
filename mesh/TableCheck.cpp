/*
 * Decides whether a file is a whole record table, and if not, what it seems to be. CheckTable
 * reads the size and the first bytes from disk and hands them to JudgeTable, which opens no file
 * itself. Only the size admits a table; the first bytes merely choose the wording of a refusal.
 */
#include "mesh/TableCheck.h"

#include "mesh/MeshTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace Mesh {

namespace {

constexpr qint64 HeadSize = 4096;

// English grouping whatever the user's locale: 786400002 becomes "786,400,002".
QString Bytes(std::int64_t count) {
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(count));
}

// No control characters but tabs and line breaks: text, in whatever encoding. A table's first
// records lie in the sea south-west of Japan, where a table holds zeros.
bool LooksLikeText(std::string_view head) {
    // With no bytes the loop below would find nothing wrong and call a failed read text.
    if (head.empty())
        return false;
    for (const char c : head) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters, so Japanese text would not pass as text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

} // namespace

TableVerdict JudgeTable(std::int64_t size, std::string_view head) {
    const QString full = Bytes(TolveraUnit::FullTableSize);
    if (size == TolveraUnit::FullTableSize)
        return {true, QString()};
    if (size == 0)
        return {false, QCoreApplication::translate("Mesh", "not a table: the file is empty; a "
                                                           "table has %1 bytes")
                           .arg(full)};
    // Tested before the short size, so that a small web page is reported as text and not as a
    // table cut short.
    if (LooksLikeText(head))
        return {false, QCoreApplication::translate("Mesh", "not a table: the file holds text; a "
                                                           "table has %1 bytes of records")
                           .arg(full)};
    if (size < TolveraUnit::FullTableSize)
        return {false, QCoreApplication::translate("Mesh", "not a whole table: %1 bytes where a "
                                                           "table has %2 (cut short?)")
                           .arg(Bytes(size), full)};
    return {false, QCoreApplication::translate("Mesh", "not a table: %1 bytes where a table has %2")
                       .arg(Bytes(size), full)};
}

TableVerdict CheckTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false,
                QCoreApplication::translate("Mesh", "cannot be read: %1").arg(file.errorString())};
    const QByteArray head = file.read(HeadSize);
    return JudgeTable(file.size(), std::string_view(head.constData(), head.size()));
}

} // namespace Mesh
