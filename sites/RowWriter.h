#pragma once
// The one writer of output rows, for the local batch and the remote one: the rows above the
// header as they came, the header, then each record's own fields as they came and the appended
// columns (OutputColumns.h), in the output's encoding, with the list's delimiter.
//
// A record with as many fields as the header goes out byte for byte (converted only when the
// output's encoding is not the list's). One with fewer is padded with empty fields; one with
// more has the surplus folded, as written, into its last column: every column stays in its place
// and nothing is dropped. A blank record stays blank, with no status.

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
    RowWriter(const CsvFormat& input, const CsvFormat& output, const Layout& layout);

    // The start of the output: the byte-order mark when the output has one, the records above
    // the header, and the header: the list's own (empty when it has none; then "latitude",
    // "longitude" and "column<N>" name the columns) and the appended columns.
    void Header(std::string& out, const std::vector<std::string_view>& lead,
                std::string_view header, const ServiceChoice& service);
    // The header as written, without the byte-order mark and the line end.
    const std::string& HeaderLine() const { return FHeaderLine; }

    // The record's own fields as they go out.
    void Echo(std::string& out, std::string_view record);

    // One row: Echo, the local columns, the service's values (remote; UTF-8, written in the
    // output's encoding), status and error.
    void Row(std::string& out, const SiteRow& row, const std::vector<std::string>& serviceValues,
             RowStatus status, const QString& error);

    // A text in the output's encoding, as a field; one that a spreadsheet would take for a
    // formula gets a leading apostrophe (ServiceValues.h).
    void TextField(std::string& out, const QString& text);

    // The line end.
    void EndLine(std::string& out) const { out += FFormat.CrLf ? "\r\n" : "\n"; }

    char Delimiter() const { return FFormat.Delimiter; }
    // The output's codec, and the list's (for reading its fields as text).
    TextCodec& Codec() { return FCodec; }
    TextCodec& InputCodec() { return FTranscode ? FInputCodec : FCodec; }

private:
    void EchoAsWritten(std::string& out, std::string_view record) const;

    const CsvFormat& FFormat;
    const Layout& FLayout;
    TextCodec FCodec;
    TextCodec FInputCodec;
    bool FTranscode;
    std::string FEncoded;
    std::string FEchoed;
    std::string FHeaderLine;
    std::vector<Field> FFields;
};

} // namespace Sites
