#include "tablebuild/OpenData.h"

#include "rtl/ToolText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace TableBuild {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

// The number of comma-separated fields of a line.
int CountFields(std::string_view line) {
    return 1 + static_cast<int>(std::count(line.begin(), line.end(), ','));
}

// Splits at commas into at most `limit` trimmed fields; returns the number of fields.
int SplitFields(std::string_view line, std::string_view* fields, int limit) {
    int count = 0;
    while (count < limit) {
        const std::size_t comma = line.find(',');
        fields[count++] = Trim(line.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    return count;
}

constexpr int MaxColumns = 64;

// The longest line read; the buffer (4 MiB) always holds one whole.
constexpr std::size_t MaxLineBytes = std::size_t(1) << 20;

// A field as it stands, quoted for a message: at most 40 characters, control characters shown
// as U+FFFD so that a stray byte cannot move the terminal's cursor.
QString Quoted(std::string_view field) {
    QString text = QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar::ReplacementCharacter;
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

struct TColumns {
    int Code = -1;
    int Arv = -1;
    int Count = 0; // the names of the column line: every row has this many fields
    bool Known() const { return Code >= 0 && Arv >= 0; }
};

// A comment line that names both CODE and ARV sets the columns; other comments are ignored.
void ReadColumnLine(std::string_view comment, TColumns& columns) {
    std::string_view names[MaxColumns];
    const int count = SplitFields(comment, names, MaxColumns);
    TColumns found;
    found.Count = CountFields(comment);
    for (int i = 0; i < count; ++i) {
        if (SameName(names[i], "CODE"))
            found.Code = i;
        else if (SameName(names[i], "ARV"))
            found.Arv = i;
    }
    if (found.Known())
        columns = found;
}

class TFileReader {
public:
    TFileReader(const std::string& path, TCellValues& values, TReadTotals& totals,
                const std::function<void(const TBadRow&)>& onBad)
        : FPath(path), FValues(values), FTotals(totals), FOnBad(onBad) {}

    // False when the file has rows before any column line (error is set).
    bool Line(std::string_view line, QString& error) {
        ++FLine;
        if (FLine == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3); // a UTF-8 byte order mark
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty())
            return true;
        if (trimmed.front() == '#') {
            ReadColumnLine(trimmed.substr(1), FColumns);
            return true;
        }
        if (!FColumns.Known()) {
            error = QStringLiteral("%1:%2: %3")
                        .arg(ToolText::PathText(FPath))
                        .arg(FLine)
                        .arg(QCoreApplication::translate(
                            "tolvera-mktable",
                            "a row before the column line (\"# CODE, ..., ARV, ...\")"));
            return false;
        }
        Row(trimmed);
        return true;
    }

private:
    void Bad(const QString& reason) {
        ++FTotals.Bad;
        if (FOnBad)
            FOnBad(TBadRow{FPath, FLine, reason});
    }

    void Row(std::string_view line) {
        ++FTotals.Rows;
        // A field too many or too few means the columns cannot be trusted (a decimal comma, a
        // lost separator): the row is refused rather than read from the wrong columns.
        const int count = CountFields(line);
        if (count != FColumns.Count)
            return Bad(QCoreApplication::translate("tolvera-mktable",
                                                   "%1 fields where the column line names %2")
                           .arg(count)
                           .arg(FColumns.Count));
        std::string_view fields[MaxColumns];
        SplitFields(line, fields, std::max(FColumns.Code, FColumns.Arv) + 1);
        const std::string_view code = fields[FColumns.Code];
        const std::string_view arv = fields[FColumns.Arv];
        TCell cell;
        if (!ParseCellCode(code, cell))
            return Bad(QCoreApplication::translate(
                           "tolvera-mktable", "CODE %1 is not a 10-digit 250 m grid-square code")
                           .arg(Quoted(code)));
        std::uint16_t value = 0;
        const TFactorRead read = ParseFactor(arv, value);
        if (read == TFactorRead::NotANumber)
            return Bad(QCoreApplication::translate("tolvera-mktable", "ARV %1 is not a number")
                           .arg(Quoted(arv)));
        if (read == TFactorRead::OutOfRange)
            return Bad(QCoreApplication::translate(
                           "tolvera-mktable", "ARV %1 is outside the table's range 0 to 6.5535")
                           .arg(Quoted(arv)));
        if (read == TFactorRead::NoValue) {
            ++FTotals.NoValue;
        } else if (!TCellValues::Useful(cell)) {
            ++FTotals.Outside;
        } else {
            FValues.Set(cell, value);
            ++FTotals.Stored;
        }
    }

    std::string FPath;
    TCellValues& FValues;
    TReadTotals& FTotals;
    const std::function<void(const TBadRow&)>& FOnBad;
    TColumns FColumns;
    long long FLine = 0;
};

} // namespace

TFactorRead ParseFactor(std::string_view text, std::uint16_t& value) {
    if (text == "-")
        return TFactorRead::NoValue;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The significant digits without leading zeros, and the power of ten of the last one.
    std::string digits;
    long long exponent = 0;
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        anyDigit = true;
        if (!digits.empty() || text[i] != '0')
            digits += text[i];
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            anyDigit = true;
            --exponent;
            if (!digits.empty() || text[i] != '0')
                digits += text[i];
        }
    }
    if (!anyDigit)
        return TFactorRead::NotANumber;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == text.size() || text[i] < '0' || text[i] > '9')
            return TFactorRead::NotANumber;
        long long e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            e = std::min(e * 10 + (text[i] - '0'), 1000000LL);
        exponent += negativeExponent ? -e : e;
    }
    if (i != text.size())
        return TFactorRead::NotANumber;
    if (digits.empty()) { // zero, with any sign
        value = 0;
        return TFactorRead::Value;
    }
    if (negative)
        return TFactorRead::OutOfRange;
    // value x 10000 = digits x 10^(exponent + 4)
    const long long shift = exponent + 4;
    const long long integerDigits = static_cast<long long>(digits.size()) + shift;
    if (integerDigits > 5)
        return TFactorRead::OutOfRange;
    long long scaled = 0;
    for (long long k = 0; k < integerDigits; ++k)
        scaled = scaled * 10 + (k < static_cast<long long>(digits.size()) ? digits[k] - '0' : 0);
    if (integerDigits >= 0 && integerDigits < static_cast<long long>(digits.size()) &&
        digits[integerDigits] >= '5')
        ++scaled; // the first dropped digit decides: half or more rounds away from zero
    if (scaled > 65535)
        return TFactorRead::OutOfRange;
    value = static_cast<std::uint16_t>(scaled);
    return TFactorRead::Value;
}

bool ReadOpenData(const std::string& path, TCellValues& values, TReadTotals& totals,
                  const std::function<void(const TBadRow&)>& onBad,
                  const std::function<void(long long bytesRead)>& onProgress, QString& error) {
    const auto cannotRead = [&] {
        return QCoreApplication::translate("tolvera-mktable", "cannot read %1: %2")
            .arg(ToolText::PathText(path), ToolText::SystemText(errno));
    };
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        error = cannotRead();
        return false;
    }
    TFileReader reader(path, values, totals, onBad);
    std::vector<char> buffer(4 << 20);
    std::size_t kept = 0; // bytes of an unfinished line at the buffer's start
    long long total = 0;
    bool ok = true;
    for (;;) {
        if (kept > MaxLineBytes) {
            // No open-data line comes near it; a file without line feeds (a disk image,
            // /dev/zero) would otherwise be held whole.
            error = QCoreApplication::translate(
                        "tolvera-mktable",
                        "%1: a line longer than %2 bytes, which no open-data file has: is it an "
                        "open-data CSV file?")
                        .arg(ToolText::PathText(path))
                        .arg(MaxLineBytes);
            ok = false;
            break;
        }
        const ssize_t got = ::read(file, buffer.data() + kept, buffer.size() - kept);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = cannotRead();
            ok = false;
            break;
        }
        total += got;
        const std::size_t end = kept + static_cast<std::size_t>(got);
        std::string_view data(buffer.data(), end);
        std::size_t start = 0;
        for (;;) {
            const std::size_t newline = data.find('\n', start);
            if (newline == std::string_view::npos)
                break;
            if (!reader.Line(data.substr(start, newline - start), error)) {
                ok = false;
                break;
            }
            start = newline + 1;
        }
        if (!ok)
            break;
        if (got == 0) {
            if (start < end && !reader.Line(data.substr(start), error)) // no final line end
                ok = false;
            break;
        }
        kept = end - start;
        std::memmove(buffer.data(), buffer.data() + start, kept);
        if (onProgress)
            onProgress(total);
    }
    ::close(file);
    return ok;
}

} // namespace TableBuild
