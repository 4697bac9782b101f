/*
 * Writes hazard curves as CSV lines into the sink's text, which is passed on to the file as it
 * fills. The constructor puts the header there, Add appends each curve's lines and counts the
 * curve as written or missing, and Flush writes what is left at the end.
 */
#include "sites/CurveFile.h"

#include "sites/CsvFields.h"
#include "sites/ServiceValues.h"

namespace Sites {

namespace {

std::string Guarded(const QString& text) {
    return (!text.isEmpty() && NeedsGuard(text[0]) ? QStringLiteral("'") + text : text)
        .toStdString();
}

void Start(std::string& out, std::size_t row, const Hazard::CurveRequest& curve,
           const std::string& mesh) {
    out += std::to_string(row + 1);
    for (const std::string* text : {&curve.Version, &curve.Case, &curve.EqCode, &curve.Period}) {
        out += ',';
        out += *text; // capitals, digits and underscores only (Hazard::IsCurvePathPart)
    }
    out += ',';
    out += mesh; // digits only (Hazard::ParseHazardCurve)
}

} // namespace

CurveFile::CurveFile(int fd) : FSink(fd) {
    FSink.Text() = "row,version,case,eqcode,period,meshcode,pgv_cm_s,probability,error\n";
}

void CurveFile::Add(std::size_t row, const Hazard::CurveRequest& curve,
                    const std::vector<std::string>& texts, const QString& error) {
    std::string& out = FSink.Text();
    // The mesh code and whole pairs make an odd count of at least 3: five texts give two lines.
    // Any other count is treated as a missing curve.
    if (texts.size() < 3 || texts.size() % 2 == 0) {
        ++FMissing;
        Start(out, row, curve, {});
        // Passes over the empty level and probability, so that the reason lands in the ninth
        // column.
        out += ",,,";
        AppendField(out, Guarded(error), ',');
        out += '\n';
    } else {
        ++FCurves;
        for (std::size_t i = 1; i + 1 < texts.size(); i += 2) {
            Start(out, row, curve, texts[0]);
            out += ',';
            out += texts[i]; // plain decimal numbers (Hazard::ParseHazardCurve)
            out += ',';
            out += texts[i + 1];
            out += ",\n";
        }
    }
    FSink.FlushIfFull();
}

bool CurveFile::Flush() {
    return FSink.Flush();
}

} // namespace Sites
