/*
 * Builds the text of the output list: each record is the input's own columns, brought to the
 * layout's count, followed by the appended ones. Everything is added to the caller's string;
 * nothing is written to a descriptor here. Header comes before the first Row, as it puts the byte
 * order mark at the front. Both pass input records through Echo, which changes the encoding only
 * where input and output differ. The scratch buffers are members reused from call to call, so one
 * writer must not serve two threads at once.
 */
#include "sites/RowWriter.h"

#include "mesh/MeshTable.h"
#include "sites/ServiceValues.h"

#include <cstring>

namespace Sites {

namespace {

std::size_t Count(std::string_view text, char c) {
    std::size_t n = 0;
    for (const char x : text)
        n += x == c;
    return n;
}

} // namespace

RowWriter::RowWriter(const CsvFormat& input, const CsvFormat& output, const Layout& layout)
    : FFormat(output), FLayout(layout), FCodec(output.TextEncoding),
      FInputCodec(input.TextEncoding), FTranscode(input.TextEncoding != output.TextEncoding) {}

void RowWriter::Header(std::string& out, const std::vector<std::string_view>& lead,
                       std::string_view header, const ServiceChoice& service) {
    if (FFormat.ByteOrderMark)
        out += "\xEF\xBB\xBF";
    // Lead records get this many empty fields at their end, to be as wide as the rows below them.
    const std::size_t appended = AppendedColumns(service).size();
    for (const std::string_view record : lead) {
        Echo(out, record);
        out.append(appended, FFormat.Delimiter);
        EndLine(out);
    }
    // Built apart from `out` and kept without byte order mark or line end; cleared first so that a
    // second call does not add to the old line.
    FHeaderLine.clear();
    if (FLayout.Header) {
        Echo(FHeaderLine, header);
    } else {
        for (std::size_t c = 0; c < FLayout.Columns; ++c) {
            if (c > 0)
                FHeaderLine += FFormat.Delimiter;
            // Made-up names count from one while c counts from zero: three columns with the
            // latitude at 1 and the longitude at 2 give column1, latitude, longitude.
            FHeaderLine += c == FLayout.Latitude    ? std::string("latitude")
                           : c == FLayout.Longitude ? std::string("longitude")
                                                    : "column" + std::to_string(c + 1);
        }
    }
    for (const std::string& column : AppendedColumns(service)) {
        FHeaderLine += FFormat.Delimiter;
        FHeaderLine += column;
    }
    out += FHeaderLine;
    EndLine(out);
}

void RowWriter::Echo(std::string& out, std::string_view record) {
    if (!FTranscode) {
        EchoAsWritten(out, record);
        return;
    }
    // The delimiters, quotes and line breaks are the same bytes in both encodings.
    FEchoed.clear();
    EchoAsWritten(FEchoed, record);
    FCodec.Encode(FInputCodec.Decode(FEchoed), out);
}

void RowWriter::EchoAsWritten(std::string& out, std::string_view record) const {
    const char delimiter = FFormat.Delimiter;
    // Without quotes or carriage returns every delimiter parts two fields, so counting them is
    // enough and the record can be copied whole. "a,b" in a layout of four columns has two fields
    // and gets two more delimiters.
    const bool plain = std::memchr(record.data(), '"', record.size()) == nullptr &&
                       std::memchr(record.data(), '\r', record.size()) == nullptr;
    const std::size_t columns = FLayout.Columns;
    if (plain) {
        const std::size_t fields = Count(record, delimiter) + 1;
        if (fields <= columns) {
            out += record;
            out.append(columns - fields, delimiter);
            return;
        }
    }
    std::vector<Field> fields;
    SplitFields(record, delimiter, fields);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += delimiter;
        // The delimiter is already out, so a short record still fills its place with an empty
        // field.
        if (c >= fields.size())
            continue;
        // With three columns, "a,b,c,d" ends in one field holding "c,d". The offset is a pointer
        // difference, so Raw must be a view into this same record.
        if (c + 1 == columns && fields.size() > columns) {
            // The surplus, as written, in the last column.
            const std::size_t start =
                static_cast<std::size_t>(fields[c].Raw.data() - record.data());
            AppendField(out, record.substr(start), delimiter);
        } else {
            AppendEcho(out, fields[c], delimiter);
        }
    }
}

void RowWriter::TextField(std::string& out, const QString& text) {
    // Besides saving work, this keeps front() below from being called on an empty string, which Qt
    // does not allow.
    if (text.isEmpty())
        return;
    FEncoded.clear();
    // The apostrophe goes in before AppendField, so that it becomes part of the field's content.
    if (NeedsGuard(text.front()))
        FEncoded += '\'';
    FCodec.Encode(text, FEncoded);
    AppendField(out, FEncoded, FFormat.Delimiter);
}

void RowWriter::Row(std::string& out, const SiteRow& row,
                    const std::vector<std::string>& serviceValues, RowStatus status,
                    const QString& error) {
    const char delimiter = FFormat.Delimiter;
    Echo(out, row.Text);
    // A blank row gets neither status nor error text, only delimiters. Their number has to match
    // the full path below: six for the local columns, one per service value and two more, so
    // eleven with three values.
    if (row.Fault == RowFault::Blank) {
        out.append(LocalColumnCount + serviceValues.size() + 2, delimiter); // and status, error
        EndLine(out);
        return;
    }
    out += delimiter;
    // Both branches write exactly one delimiter; a row that was not converted leaves two empty
    // fields. The lookup below keeps the same balance with two.
    if (row.Converted) {
        AppendShortest(out, row.Position.Lat);
        out += delimiter;
        AppendShortest(out, row.Position.Lon);
    } else {
        out += delimiter;
    }
    out += delimiter;
    if (row.LookedUp()) {
        AppendCoordinate(out, row.Site.Tokyo.Lat);
        out += delimiter;
        AppendCoordinate(out, row.Site.Tokyo.Lon);
        out += delimiter;
        // Holds the digits without a terminating zero, hence the append by size.
        char code[TolveraUnit::HalfMeshCodeLength];
        Mesh::CodeDigits(row.Site.Code, code);
        out.append(code, sizeof code);
    } else {
        out += delimiter;
        out += delimiter;
    }
    out += delimiter;
    // For any other status the field stays empty, its delimiter being out already.
    if (row.LookedUp() && row.Site.Status == Mesh::SiteStatus::Factor) {
        char factor[6];
        out.append(factor,
                   static_cast<std::size_t>(TolveraUnit::FactorDigits(row.Site.Record, factor)));
    }
    for (const std::string& value : serviceValues) {
        out += delimiter;
        TextField(out, QString::fromStdString(value)); // a landform name is Japanese
    }
    // The error text goes through TextField since it may hold a delimiter or characters to be
    // encoded; the status text is added as it is.
    out += delimiter;
    out += StatusText(status);
    out += delimiter;
    TextField(out, error);
    EndLine(out);
}

} // namespace Sites
