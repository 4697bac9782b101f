#pragma once
// The one writer of output rows, for the local batch and the remote one: the row's own
// fields as they came, then the appended columns (OutputColumns.h), in the list's encoding,
// delimiter and line ends.
//
// A row with as many fields as the first one goes out byte for byte. One with fewer is
// padded with empty fields; one with more has the surplus folded, as written, into its last
// column: every column stays in its place and nothing is dropped.

#include "sites/Columns.h"
#include "sites/CsvFormat.h"
#include "sites/OutputColumns.h"
#include "sites/SiteRows.h"
#include "sites/TextEncoding.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace Sites {

class RowWriter {
public:
    RowWriter(const CsvFormat& format, const Layout& layout);

    // The header: the list's own (its first row, empty when it has none; then "latitude",
    // "longitude" and "column<N>" name the columns) and the appended columns.
    void Header(std::string& out, std::string_view header, const ServiceChoice& service);

    // The row's own fields as they go out.
    void Echo(std::string& out, std::string_view row) const;

    // One row: Echo, the local columns, the service's values (remote; UTF-8, written in the
    // list's encoding), status and error.
    void Row(std::string& out, const SiteRow& row, const std::vector<std::string>& serviceValues,
             RowStatus status, const QString& error);

    // A text in the list's encoding, as a field.
    void TextField(std::string& out, const QString& text);

    // The line end.
    void EndLine(std::string& out) const { out += FFormat.CrLf ? "\r\n" : "\n"; }

    char Delimiter() const { return FFormat.Delimiter; }
    TextCodec& Codec() { return FCodec; }

private:
    const CsvFormat& FFormat;
    const Layout& FLayout;
    TextCodec FCodec;
    std::string FEncoded;
    std::vector<Field> FFields;
};

} // namespace Sites
