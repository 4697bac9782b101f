// The CSV grammar: where rows end, how they split into fields, and how fields go out again.

#include "sites/CsvFields.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Sites;

namespace {

// Reduces a row to its unquoted values, so the cases can be written as plain strings: outer quotes
// are gone and a doubled quote inside has become one.
std::vector<std::string> Values(std::string_view row, char delimiter) {
    std::vector<Field> fields;
    SplitFields(row, delimiter, fields);
    std::vector<std::string> values;
    for (const Field& field : fields)
        values.push_back(Unquoted(field));
    return values;
}

TEST(CsvFields, RowsEndAtLineFeedsOutsideQuotes) {
    const struct {
        const char* Text;
        bool Final;
        std::size_t End; // std::string::npos: more text is needed
    } cases[] = {
        {"a,b\nc", true, 3},
        {"a,b", true, 3},
        {"a,b", false, std::string::npos},
        {"\"a\nb\",c\nd", true, 7},
        {"\"a\nb\",c", false, std::string::npos},
        {"\"a\"\"\nb\"\nc", true, 7},
        // A quote that never closes, or closes before other text: read as written, up to the
        // line's end.
        {"\"a,b\nc", true, 4},
        {"\"a\"x,\"b\nc\"\nd", true, 10},
        {"35°41'22\",1\n2", true, 12},
        {"\"a\"\r\nb", true, 4},
        {"\"a\"", false, std::string::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        bool needMore = false;
        // The end is the index of the line feed itself, not the one after it, and a carriage
        // return before it stays in the row: a quoted a followed by \r\n ends at 4. Without a line
        // feed, final text ends at its length, so "a,b" gives 3.
        const std::size_t end = RowEnd(c.Text, 0, ',', c.Final, needMore);
        EXPECT_EQ(needMore, c.End == std::string::npos);
        // When more text is needed only the flag counts; the returned index has no agreed value.
        if (!needMore) {
            EXPECT_EQ(end, c.End);
        }
    }
}

TEST(CsvFields, FieldsAndTheirValues) {
    const struct {
        const char* Row;
        char Delimiter;
        std::vector<std::string> Values;
    } cases[] = {
        {"35.6895,139.6917", ',', {"35.6895", "139.6917"}},
        {"35.6895\t139.6917\t", '\t', {"35.6895", "139.6917", ""}},
        {"a;\"b;c\";d", ';', {"a", "b;c", "d"}},
        {"\"say \"\"x\"\"\",\"two\nlines\"", ',', {"say \"x\"", "two\nlines"}},
        {"\"a\"x,b", ',', {"\"a\"x", "b"}},
        {"35°41'22\",x", ',', {"35°41'22\"", "x"}},
        {"", ',', {""}},
        {",", ',', {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(Values(c.Row, c.Delimiter), c.Values);
    }
}

// Written back: correctly quoted fields as they came, any other quoted where CSV needs it.
TEST(CsvFields, FieldsGoOutAsTheyCameOrQuotedWhereNeeded) {
    // AsWritten is the answer for the whole row: one field that would go out changed makes it
    // false, as the stray quotes in the second case and the bare carriage return in the third do.
    const struct {
        const char* Row;
        const char* Out;
        bool AsWritten;
    } cases[] = {
        {"plain,\"35.5\",\"a,b\"", "plain|\"35.5\"|\"a,b\"", true},
        {"35°41'22\",\"a\"x", "\"35°41'22\"\"\"|\"\"\"a\"\"x\"", false},
        {"a\rb,c", "\"a\rb\"|c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        std::vector<Field> fields;
        SplitFields(c.Row, ',', fields);
        std::string out;
        for (const Field& field : fields) {
            // The bar is left out while nothing has been written, so a case here must not begin
            // with an empty field.
            if (!out.empty())
                out += '|';
            AppendEcho(out, field, ',');
        }
        EXPECT_EQ(out, c.Out);
        EXPECT_EQ(EchoesAsWritten(c.Row, ','), c.AsWritten);
    }
    // Both calls append to one string with nothing put between them. The first text is quoted
    // because it holds its own delimiter, a tab, the second because it holds quotes, which are
    // doubled.
    std::string out;
    AppendField(out, "tab\there", '\t');
    AppendField(out, "say \"x\"", ';');
    EXPECT_EQ(out, "\"tab\there\"\"say \"\"x\"\"\"");
}

} // namespace
