#include "sites/RowWriter.h"

#include "mesh/MeshTable.h"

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

RowWriter::RowWriter(const CsvFormat& format, const Layout& layout)
    : FFormat(format), FLayout(layout), FCodec(format.TextEncoding) {}

void RowWriter::Header(std::string& out, std::string_view header, const ServiceChoice& service) {
    if (FFormat.ByteOrderMark)
        out += "\xEF\xBB\xBF";
    if (FLayout.Header) {
        Echo(out, header);
    } else {
        for (std::size_t c = 0; c < FLayout.Columns; ++c) {
            if (c > 0)
                out += FFormat.Delimiter;
            out += c == FLayout.Latitude    ? std::string("latitude")
                   : c == FLayout.Longitude ? std::string("longitude")
                                            : "column" + std::to_string(c + 1);
        }
    }
    for (const std::string& column : AppendedColumns(service)) {
        out += FFormat.Delimiter;
        out += column;
    }
    EndLine(out);
}

void RowWriter::Echo(std::string& out, std::string_view row) const {
    const char delimiter = FFormat.Delimiter;
    const bool plain = std::memchr(row.data(), '"', row.size()) == nullptr &&
                       std::memchr(row.data(), '\r', row.size()) == nullptr;
    const std::size_t columns = FLayout.Columns;
    if (plain) {
        const std::size_t fields = Count(row, delimiter) + 1;
        if (fields <= columns) {
            out += row;
            out.append(columns - fields, delimiter);
            return;
        }
    }
    std::vector<Field> fields;
    SplitFields(row, delimiter, fields);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += delimiter;
        if (c >= fields.size())
            continue;
        if (c + 1 == columns && fields.size() > columns) {
            // The surplus, as written, in the last column.
            const std::size_t start = static_cast<std::size_t>(fields[c].Raw.data() - row.data());
            AppendField(out, row.substr(start), delimiter);
        } else {
            AppendEcho(out, fields[c], delimiter);
        }
    }
}

void RowWriter::TextField(std::string& out, const QString& text) {
    if (text.isEmpty())
        return;
    FEncoded.clear();
    FCodec.Encode(text, FEncoded);
    AppendField(out, FEncoded, FFormat.Delimiter);
}

void RowWriter::Row(std::string& out, const SiteRow& row,
                    const std::vector<std::string>& serviceValues, RowStatus status,
                    const QString& error) {
    const char delimiter = FFormat.Delimiter;
    Echo(out, row.Text);
    out += delimiter;
    if (row.LookedUp()) {
        AppendCoordinate(out, row.Site.Tokyo.Lat);
        out += delimiter;
        AppendCoordinate(out, row.Site.Tokyo.Lon);
        out += delimiter;
        char code[TolveraUnit::HalfMeshCodeLength];
        Mesh::CodeDigits(row.Site.Code, code);
        out.append(code, sizeof code);
    } else {
        out += delimiter;
        out += delimiter;
    }
    out += delimiter;
    if (row.LookedUp() && row.Site.Status == Mesh::SiteStatus::Factor) {
        char factor[6];
        out.append(factor,
                   static_cast<std::size_t>(TolveraUnit::FactorDigits(row.Site.Record, factor)));
    }
    for (const std::string& value : serviceValues) {
        out += delimiter;
        TextField(out, QString::fromStdString(value)); // a landform name is Japanese
    }
    out += delimiter;
    out += StatusText(status);
    out += delimiter;
    TextField(out, error);
    EndLine(out);
}

} // namespace Sites
