/*
 * Reads just enough of a list to settle its format and layout, then sorts the records read into
 * those above the header, the header and the data. StartList finds the format in the first bytes
 * read, then offers split records to a LayoutFinder until it decides or the input ends. Each false
 * return has first reported its reason through the outcome.
 */
#include "sites/ListStart.h"

#include "sites/TextEncoding.h"

namespace Sites {

namespace {

// The next record, reading more of the input as it takes; false at the end of the input.
bool NextRow(RowReader& reader, RowSpan& span) {
    while (!reader.Next(span)) {
        if (!reader.Read())
            return reader.Next(span); // the end: a last record without a line end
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

    std::vector<RowSpan> seen;
    std::vector<Field> fields;
    LayoutFinder::State state = LayoutFinder::State::NeedMore;
    while (state == LayoutFinder::State::NeedMore) {
        RowSpan span;
        if (!NextRow(reader, span)) {
            state = finder.End();
            break;
        }
        // Only the span is kept, and its text is fetched from the reader again later, so the
        // reader must not release these bytes before the caller has used them.
        seen.push_back(span);
        SplitFields(reader.Text(span), delimiter, fields);
        state = finder.Offer(fields);
    }
    // NextRow also returns false when a read fails, so this comes before the finder's verdict: a
    // list cut short must not be judged as a whole one.
    if (!reader.Failure().isEmpty())
        return readFailed();
    if (state == LayoutFinder::State::Refused) {
        outcome.Fail(BatchEnd::ColumnsUnfit, finder.Error());
        return false;
    }
    start.ListLayout = finder.Result();
    const Layout& layout = start.ListLayout;
    if (const QString conflict = PlaceConflict(layout, options.Places); !conflict.isEmpty()) {
        outcome.Fail(BatchEnd::ColumnsUnfit, conflict);
        return false;
    }
    auto next = seen.begin();
    // With Lead = 2 and five records seen, two go to Lead, the third is the header and two are
    // data; without a header all five are data.
    if (layout.Header) {
        start.Lead.assign(next, next + static_cast<std::ptrdiff_t>(layout.Lead));
        next += static_cast<std::ptrdiff_t>(layout.Lead);
        start.Header = *next++;
    }
    start.Rows.assign(next, seen.end());
    return true;
}

} // namespace Sites
