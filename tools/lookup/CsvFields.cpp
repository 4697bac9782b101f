/*
 * Cuts a CSV line into fields and writes fields back out. FieldAt finds one field and where it
 * ends, and both splitting functions step over the comma there to the next. The fields are views
 * into the line, so its bytes must outlive them.
 */
#include "tools/lookup/CsvFields.h"

#include "tools/lookup/DecimalText.h"

#include <algorithm>

namespace Lookup {

namespace {

// The field starting at `start`; `next` becomes the index of its ending comma or the line's end.
TField FieldAt(std::string_view line, std::size_t start, std::size_t& next) {
    if (start < line.size() && line[start] == '"') {
        std::size_t j = start + 1;
        while (j < line.size()) {
            if (line[j] == '"') {
                // A doubled quote is content, so both are skipped; a single one ends the search.
                if (j + 1 < line.size() && line[j + 1] == '"') {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // With "a,b",c the closing quote is at index 4 and next becomes 5: Raw keeps the quotes,
        // Value is a,b.
        if (j < line.size() && (j + 1 == line.size() || line[j + 1] == ',')) {
            next = j + 1;
            return {line.substr(start, next - start), line.substr(start + 1, j - start - 1)};
        }
    }
    // Also reached from a badly closed quote: "a"b,c gives "a"b with its quotes in both views.
    const std::size_t comma = line.find(',', start);
    next = comma == std::string_view::npos ? line.size() : comma;
    const std::string_view text = line.substr(start, next - start);
    return {text, text};
}

} // namespace

std::size_t SplitFields(std::string_view line, std::array<TField, 2>& fields) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t next = 0;
        const TField field = FieldAt(line, i, next);
        if (count < 2)
            fields[count] = field;
        ++count;
        // A trailing comma leaves next below the size, so one more, empty field follows; an empty
        // line counts as one field.
        if (next >= line.size())
            break;
        i = next + 1; // past the comma
    }
    // For 1,2,3 the second field becomes 2,3. Raw and Value are made equal, so AppendEcho sees it
    // as unquoted and encloses it.
    if (count > 2) {
        const std::size_t start = fields[1].Raw.data() - line.data();
        fields[1].Raw = fields[1].Value = line.substr(start);
    }
    return count;
}

std::vector<TField> SplitAllFields(std::string_view line) {
    std::vector<TField> fields;
    std::size_t i = 0;
    while (true) {
        std::size_t next = 0;
        fields.push_back(FieldAt(line, i, next));
        if (next >= line.size())
            break;
        i = next + 1;
    }
    return fields;
}

std::string Unquoted(const TField& field) {
    std::string text(field.Value);
    // Equal lengths mean no enclosing quotes were removed, so doubled quotes are left alone.
    if (field.Raw.size() == field.Value.size())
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

void AppendField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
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

void AppendEcho(std::string& out, const TField& field) {
    if (field.Raw.size() >= 2 && field.Raw.front() == '"' &&
        field.Raw.size() == field.Value.size() + 2)
        out += field.Raw;
    else
        AppendField(out, field.Raw);
}

bool NamesColumns(std::string_view line) {
    std::array<TField, 2> fields{};
    const std::size_t count = SplitFields(line, fields);
    long double ignored = 0;
    // The count can exceed the two fields stored, hence the bound.
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 2); ++i) {
        if (ReadDecimal(fields[i].Value, ignored))
            return false;
    }
    return true;
}

} // namespace Lookup
