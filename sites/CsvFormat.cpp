/*
 * Works out from the first bytes of a list how it is encoded and laid out, and derives the
 * output's format from that. DetectFormat takes off a byte-order mark, settles the encoding, then
 * gives the rest of the sample to DetectDelimiter, which tries each delimiter by counting fields
 * row by row. Whatever the user named replaces the matching detection. OutputFormat starts from
 * the detected format and lays the output choices over it.
 */
#include "sites/CsvFormat.h"

#include "sites/CsvFields.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <vector>

namespace Sites {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t SampleRows = 20;

// Field counts of the sample's first complete, non-empty rows under one delimiter.
std::vector<std::size_t> FieldCounts(std::string_view sample, bool final, char delimiter) {
    std::vector<std::size_t> counts;
    std::size_t start = 0;
    while (start < sample.size() && counts.size() < SampleRows) {
        bool needMore = false;
        const std::size_t end = RowEnd(sample, start, delimiter, final, needMore);
        // The sample stops inside an open quote, so where this row ends is unknown; the rows
        // counted before it still serve.
        if (needMore)
            break;
        std::string_view row = sample.substr(start, end - start);
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);
        // Without an array and with a maximum of 0, SplitFields only counts.
        if (!row.empty())
            counts.push_back(SplitFields(row, delimiter, nullptr, 0));
        // Steps over the line feed. When the text ended first, end is sample.size(), so start
        // passes it and the loop stops.
        start = end + 1;
    }
    return counts;
}

// The rows "Title", "a;b" and "c;d" count 1, 1, 1 under tab, which is even but splits nothing, so
// tab is passed over. Under semicolon they count 1, 2, 2; the title is dropped, 2, 2 is even, and
// semicolon is returned before comma is tried.
char DetectDelimiter(std::string_view sample, bool final) {
    const char candidates[] = {'\t', ';', ','};
    char widest = ',';
    // Starting at one keeps comma as the answer unless a delimiter really splits something. The
    // comparison below is strict, so on a tie the earlier candidate stays.
    std::size_t widestCount = 1;
    for (const char delimiter : candidates) {
        std::vector<std::size_t> counts = FieldCounts(sample, final, delimiter);
        // A title above the table is one field whatever the delimiter: the table decides.
        const auto table =
            std::find_if(counts.begin(), counts.end(), [](std::size_t count) { return count > 1; });
        if (table != counts.end())
            counts.erase(counts.begin(), table);
        if (counts.empty())
            continue;
        bool same = counts.front() > 1;
        for (const std::size_t count : counts)
            same = same && count == counts.front();
        if (same)
            return delimiter;
        if (counts.front() > widestCount) {
            widest = delimiter;
            widestCount = counts.front();
        }
    }
    return widest;
}

QString Lower(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
}

} // namespace

std::optional<Encoding> EncodingNamed(std::string_view name) {
    const QString lower = Lower(name);
    if (lower == QLatin1String("utf-8") || lower == QLatin1String("utf8"))
        return Encoding::Utf8;
    for (const char* cp932 : {"cp932", "shift_jis", "shift-jis", "sjis", "windows-31j", "ms932"}) {
        if (lower == QLatin1String(cp932))
            return Encoding::Cp932;
    }
    return std::nullopt;
}

std::optional<char> DelimiterNamed(std::string_view name) {
    const QString lower = Lower(name);
    if (lower == QLatin1String("comma") || lower == QLatin1String(","))
        return ',';
    if (lower == QLatin1String("tab") || lower == QLatin1String("\t"))
        return '\t';
    if (lower == QLatin1String("semicolon") || lower == QLatin1String(";"))
        return ';';
    return std::nullopt;
}

bool DetectFormat(std::string_view sample, bool final, const FormatChoice& choice,
                  CsvFormat& format, QString& error) {
    format = CsvFormat{};
    if (sample.starts_with(Utf8Mark)) {
        format.ByteOrderMark = true;
        // The mark has to go before rows are read: with it in front, an opening quote in the first
        // field would no longer begin that field and would count as an ordinary character.
        sample.remove_prefix(Utf8Mark.size());
    }
    // A named encoding is taken at its word: neither the UTF-16 check nor the validity checks run
    // then.
    if (choice.TextEncoding) {
        format.TextEncoding = *choice.TextEncoding;
    } else if (sample.starts_with("\xFF\xFE") || sample.starts_with("\xFE\xFF")) {
        error = QCoreApplication::translate(
            "tolvera-lookup", "the input is UTF-16 (Excel's \"Unicode text\"); save it as CSV in "
                              "UTF-8 or Shift_JIS");
        return false;
    } else if (format.ByteOrderMark || IsValid(sample, Encoding::Utf8, !final)) {
        // Tried before CP932 because plain ASCII is valid in both and is to count as UTF-8.
        format.TextEncoding = Encoding::Utf8;
    } else if (IsValid(sample, Encoding::Cp932, !final)) {
        format.TextEncoding = Encoding::Cp932;
    } else {
        error = QCoreApplication::translate(
            "tolvera-lookup", "the input is neither UTF-8 nor CP932 (Shift_JIS) text; name its "
                              "encoding with --encoding");
        return false;
    }
    // A byte-order mark goes out again only where the encoding has one.
    format.ByteOrderMark = format.ByteOrderMark && format.TextEncoding == Encoding::Utf8;
    format.Delimiter = choice.Delimiter ? *choice.Delimiter : DetectDelimiter(sample, final);
    // A sample without a line feed counts as LF.
    const std::size_t lineFeed = sample.find('\n');
    format.CrLf =
        lineFeed != std::string_view::npos && lineFeed > 0 && sample[lineFeed - 1] == '\r';
    return true;
}

// The named encoding is applied after the Excel settings and so wins over them: Excel with CP932
// gives CR LF, CP932 and no mark. The delimiter stays that of the list in every case.
CsvFormat OutputFormat(const CsvFormat& input, const OutputChoice& choice) {
    CsvFormat output = input;
    if (choice.Excel) {
        output.CrLf = true;
        output.ByteOrderMark = true;
        output.TextEncoding = Encoding::Utf8;
    }
    if (choice.TextEncoding) {
        output.TextEncoding = *choice.TextEncoding;
        // Naming UTF-8 keeps a mark that is already set but does not add one.
        output.ByteOrderMark = output.ByteOrderMark && output.TextEncoding == Encoding::Utf8;
    }
    return output;
}

QString FormatSummary(const CsvFormat& format) {
    QString text =
        format.TextEncoding == Encoding::Cp932 ? QStringLiteral("CP932") : QStringLiteral("UTF-8");
    if (format.ByteOrderMark)
        text += QCoreApplication::translate("tolvera-lookup", " with a byte-order mark");
    text += format.CrLf ? QStringLiteral(", CR LF") : QStringLiteral(", LF");
    return text;
}

} // namespace Sites
