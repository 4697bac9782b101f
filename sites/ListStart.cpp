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
        outcome.Fail(reader.TooLong() ? BatchEnd::RowTooLong : BatchEnd::ReadFailed,
                     reader.Failure());
        return false;
    };
    reader.Read();
    if (!reader.Failure().isEmpty())
        return readFailed();
    QString notText;
    if (!reader.FindFormat(options.Format, notText)) {
        outcome.Fail(BatchEnd::NotText, notText);
        return false;
    }
    outcome.Format = reader.Format();
    TextCodec codec(reader.Format().TextEncoding);
    LayoutFinder finder(options.Columns, codec);
    const char delimiter = reader.Format().Delimiter;

    RowSpan first;
    if (!NextRow(reader, first)) {
        // No row at all: an empty list, with the columns a list without a header has.
        start.ListLayout = Layout{false, 2, 0, 1};
        return reader.Failure().isEmpty() || readFailed();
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
    if (!reader.Failure().isEmpty())
        return readFailed();
    if (state == LayoutFinder::State::Refused) {
        outcome.Fail(BatchEnd::ColumnsUnfit, finder.Error());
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
