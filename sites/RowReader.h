#pragma once
// The one reader of site lists: bytes from a descriptor, the format found from the first of them,
// and the records one after the other, a record's bytes kept until the caller releases them.
// Empty records (an empty line, or one of delimiters only, as Excel writes blank rows) are
// records too: a blank row keeps its place.

#include "sites/CsvFormat.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Sites {

// A record's place in the reader's text: valid until Release.
struct RowSpan {
    std::size_t Start = 0;
    std::size_t Length = 0; // without the line end
    bool LineEnd = false;   // the record ended in a line feed (not cut by the end of the input)
};

class RowReader {
public:
    explicit RowReader(int fd) : FFd(fd) {}

    // One read of the descriptor (or, before the format is known, as many as it takes to hold a
    // whole line). False once the input has ended or a read failed (SystemError() then says why).
    bool Read();
    // Everything up to the end of the input.
    bool ReadAll();
    bool Ended() const { return FEnded; }
    const std::string& SystemError() const { return FSystemError; }

    // The format of what has been read (the whole input once Ended). False: no text the program
    // reads (the reason in `error`).
    bool FindFormat(const FormatChoice& choice, QString& error);
    const CsvFormat& Format() const { return FFormat; }

    // The next complete record, when one has been read.
    bool Next(RowSpan& span);
    std::string_view Text(const RowSpan& span) const {
        return std::string_view(FData.get() + span.Start, span.Length);
    }
    // Bytes read and not yet released.
    std::size_t Held() const { return FSize; }

    // Forgets the bytes of every record handed out: their spans no longer hold.
    void Release();

private:
    bool ReadOnce();

    int FFd;
    std::unique_ptr<char[]> FData;
    std::size_t FCapacity = 0;
    std::size_t FSize = 0;
    std::size_t FNext = 0; // where the next record starts
    bool FEnded = false;
    bool FFormatKnown = false;
    std::string FSystemError;
    CsvFormat FFormat;
};

} // namespace Sites
