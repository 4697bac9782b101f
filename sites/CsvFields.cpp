#include "sites/CsvFields.h"

#include <algorithm>
#include <cstring>

namespace Sites {

namespace {

bool Has(std::string_view text, char c) {
    return !text.empty() && std::memchr(text.data(), c, text.size()) != nullptr;
}

// Where an unquoted field that starts at `start` stops: the next delimiter or line feed.
std::size_t PlainStop(std::string_view text, std::size_t start, char delimiter) {
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == delimiter || text[i] == '\n')
            return i;
    }
    return text.size();
}

// The same within a row, where a line feed can only stand inside quotes.
std::size_t DelimiterAt(std::string_view row, std::size_t start, char delimiter) {
    const void* found = std::memchr(row.data() + start, delimiter, row.size() - start);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - row.data())
                 : row.size();
}

struct Stop {
    std::size_t At = 0;  // the delimiter or line feed after the field, or text.size()
    bool Quoted = false; // correctly quoted
    bool Open = false;   // the text ended inside the quotes (or right after them) before `final`
};

Stop FieldStop(std::string_view text, std::size_t start, char delimiter, bool final) {
    if (start >= text.size() || text[start] != '"')
        return {PlainStop(text, start, delimiter)};
    std::size_t j = start + 1;
    while (true) {
        const std::size_t quote = text.find('"', j);
        if (quote == std::string_view::npos)
            break;
        const std::size_t after = quote + 1;
        // What follows the quote decides: a quote doubles it, a delimiter or the line's end
        // closes the field, anything else makes it a field read as written.
        // At the end of the text, a quote (or a quote and a carriage return) may still be
        // followed by another quote or a line feed.
        if (after == text.size() || (text[after] == '\r' && after + 1 == text.size())) {
            if (!final)
                return {text.size(), false, true};
            return {text.size(), true};
        }
        if (text[after] == '"') {
            j = after + 1;
            continue;
        }
        if (text[after] == delimiter || text[after] == '\n')
            return {after, true};
        if (text[after] == '\r' && text[after + 1] == '\n')
            return {after + 1, true};
        return {PlainStop(text, start, delimiter)};
    }
    if (!final)
        return {text.size(), false, true};
    return {PlainStop(text, start, delimiter)};
}

} // namespace

std::size_t RowEnd(std::string_view text, std::size_t start, char delimiter, bool final,
                   bool& needMore) {
    needMore = false;
    const void* lineFeed = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        lineFeed ? static_cast<const char*>(lineFeed) - text.data() : text.size();
    if (!Has(text.substr(start, end - start), '"')) {
        needMore = !lineFeed && !final;
        return end;
    }
    std::size_t i = start;
    while (true) {
        const Stop stop = FieldStop(text, i, delimiter, final);
        if (stop.Open || (stop.At == text.size() && !final)) {
            needMore = true;
            return text.size();
        }
        if (stop.At == text.size() || text[stop.At] == '\n')
            return stop.At;
        i = stop.At + 1;
    }
}

std::size_t SplitFields(std::string_view row, char delimiter, Field* fields, std::size_t max) {
    std::size_t count = 0;
    std::size_t i = 0;
    const bool plain = !Has(row, '"');
    while (true) {
        const Stop stop =
            plain ? Stop{DelimiterAt(row, i, delimiter)} : FieldStop(row, i, delimiter, true);
        if (count < max) {
            Field& field = fields[count];
            field.Raw = row.substr(i, stop.At - i);
            // A carriage return after the closing quote belongs to the line end.
            if (stop.Quoted && field.Raw.back() == '\r')
                field.Raw.remove_suffix(1);
            field.Quoted = stop.Quoted;
            field.Value = stop.Quoted ? field.Raw.substr(1, field.Raw.size() - 2) : field.Raw;
        }
        ++count;
        if (stop.At >= row.size())
            return count;
        i = stop.At + 1;
    }
}

void SplitFields(std::string_view row, char delimiter, std::vector<Field>& fields) {
    fields.resize(std::max<std::size_t>(fields.size(), 8));
    std::size_t count = SplitFields(row, delimiter, fields.data(), fields.size());
    if (count > fields.size()) {
        fields.resize(count);
        count = SplitFields(row, delimiter, fields.data(), fields.size());
    }
    fields.resize(count);
}

std::string Unquoted(const Field& field) {
    std::string text(field.Value);
    if (!field.Quoted)
        return text;
    std::string single;
    single.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        single += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
            ++i;
    }
    return single;
}

bool EchoesAsWritten(std::string_view row, char delimiter) {
    if (!Has(row, '"') && !Has(row, '\r'))
        return true;
    std::vector<Field> fields;
    SplitFields(row, delimiter, fields);
    for (const Field& field : fields) {
        if (!field.Quoted && (Has(field.Raw, '"') || Has(field.Raw, '\r')))
            return false;
    }
    return true;
}

void AppendField(std::string& out, std::string_view text, char delimiter) {
    bool quote = false;
    for (const char c : text)
        quote = quote || c == delimiter || c == '"' || c == '\r' || c == '\n';
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendEcho(std::string& out, const Field& field, char delimiter) {
    if (field.Quoted)
        out += field.Raw;
    else
        AppendField(out, field.Raw, delimiter);
}

} // namespace Sites
