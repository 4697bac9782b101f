#pragma once
// The hazard curves of a remote batch (tolvera-lookup --curve FILE) in long format, one line a
// point:
//
//   row,version,case,eqcode,period,meshcode,pgv_cm_s,probability,error
//   1,Y2024,AVR,TTL_MTTL,T30,53394611,0.5,0.923561,
//   1,Y2024,AVR,TTL_MTTL,T30,53394611,1,0.61,
//   2,Y2024,AVR,TTL_MTTL,T30,,,,"hazard curve Y2024/AVR/TTL_MTTL/T30: not found (404)"
//
// Long rather than a column per point: the service decides how many points a curve has and at
// which levels, and the list's output names its columns before the first answer; one line
// a point also reads straight into a pivot table or a plot, whatever the curves hold.
//
// `pgv_cm_s` is the curve's level, the peak velocity on the engineering bedrock in cm/s (the
// service's curves do not include the site's ground); `probability` that of reaching it within
// the period. `row` is the data row of the list, counted from 1 as the batch counts them (blank
// rows included). A curve that could not be had is one line with the reason in `error`. UTF-8
// without a byte-order mark, "," between fields, LF line ends; a field that holds a comma, a quote
// or a line break is quoted, and a text beginning like a formula gets a leading apostrophe
// (ServiceValues.h).

#include "hazard/HazardCurve.h"
#include "sites/OutputSink.h"

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace Sites {

class CurveFile {
public:
    // Writes to `fd` (which the caller opens and closes); the header is the first line.
    explicit CurveFile(int fd);

    // One curve of data row `row` (counted from 0): its texts as the remote batch gives them
    // (the mesh code, then each point's level and probability), or the reason there are
    // none.
    void Add(std::size_t row, const Hazard::CurveRequest& curve,
             const std::vector<std::string>& texts, const QString& error);

    // What is left in memory, to the file. False after any failed write.
    bool Flush();
    bool Failed() const { return FSink.Failed(); }
    const std::string& SystemError() const { return FSink.SystemError(); }

    std::size_t Curves() const { return FCurves; }   // curves written with their points
    std::size_t Missing() const { return FMissing; } // curves written with a reason

private:
    OutputSink FSink;
    std::size_t FCurves = 0;
    std::size_t FMissing = 0;
};

} // namespace Sites
