#include "sites/ListStart.h"

#include "sites/TextEncoding.h"

namespace Sites {

namespace {

// The next row, reading more of the input as it takes; false at the end of the input.
bool NextRow(RowReader& reader, RowSpan& span) {
    while (!reader.Next(span)) {
        if (!reader.Read())
            return reader.Next(span); // the end: a last row without a line end
    }
    return true;
}

} // namespace

bool StartList(RowReader& reader, const BatchOptions& options, ListStart& start,
               BatchOutcome& outcome) {
    const auto readFailed = [&] {
        outcome.ReadFailed = true;
        outcome.SystemError = reader.SystemError();
        return false;
    };
    reader.Read();
    if (!reader.SystemError().empty())
        return readFailed();
    if (!reader.FindFormat(options.Format, outcome.InputError))
        return false;
    outcome.Format = reader.Format();
    TextCodec codec(reader.Format().TextEncoding);
    LayoutFinder finder(options.Columns, codec);
    const char delimiter = reader.Format().Delimiter;

    RowSpan first;
    if (!NextRow(reader, first)) {
        // No row at all: an empty list, with the columns a list without a header has.
        start.ListLayout = Layout{false, 2, 0, 1};
        return reader.SystemError().empty() || readFailed();
    }
    std::vector<Field> fields;
    SplitFields(reader.Text(first), delimiter, fields);
    LayoutFinder::State state = finder.First(fields);
    std::vector<RowSpan> later;
    while (state == LayoutFinder::State::NeedMore) {
        RowSpan span;
        if (!NextRow(reader, span)) {
            state = finder.End();
            break;
        }
        later.push_back(span);
        state = finder.Next(SplitFields(reader.Text(span), delimiter, nullptr, 0));
    }
    if (!reader.SystemError().empty())
        return readFailed();
    if (state == LayoutFinder::State::Refused) {
        outcome.ColumnError = finder.Error();
        return false;
    }
    start.ListLayout = finder.Result();
    if (start.ListLayout.Header)
        start.Header = first;
    else
        start.Rows.push_back(first);
    start.Rows.insert(start.Rows.end(), later.begin(), later.end());
    return true;
}

} // namespace Sites
