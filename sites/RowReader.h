#pragma once
// The one reader of site lists: bytes from a descriptor, the format found from the first of them,
// and the rows one after the other, a row's bytes kept until the caller releases them.
// Empty rows (an empty line, or one of delimiters only, as Excel writes blank rows) are
// rows too: a blank row keeps its place.
//
// A line, and a row (which a quoted field may carry over several lines), is at most
// MaxRowBytes long: no site list comes near it, and a file without line feeds (a disk image,
// /dev/zero, a file that is no list) would otherwise be held whole. Reading stops there
// (TooLong), with what came before it handed out.

#include "sites/CsvFormat.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Sites {

inline constexpr std::size_t MaxRowBytes = std::size_t(1) << 20;

// A row's place in the reader's text: valid until Release.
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
    // Everything up to the end of the input; false when a read failed or a line is too long.
    bool ReadAll();
    bool Ended() const { return FEnded; }
    const std::string& SystemError() const { return FSystemError; }
    // Reading stopped at a line or row longer than MaxRowBytes.
    bool TooLong() const { return FTooLong; }
    // Why reading stopped before the end of the input, for a message; empty when it did not.
    QString Failure() const;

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
    std::size_t FNext = 0;      // where the next row starts
    std::size_t FLineStart = 0; // where the last line read so far starts
    bool FEnded = false;
    bool FTooLong = false;
    bool FFormatKnown = false;
    std::string FSystemError;
    CsvFormat FFormat;
};

} // namespace Sites
