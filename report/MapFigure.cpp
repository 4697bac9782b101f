/*
 * Turns a filled TMapFigure into markup by joining strings, keeping nothing between calls.
 * MapFigureHtml writes the caption and a box, then takes one of two paths: without an image the
 * box holds only the note; with one it holds the JPEG and, over it, what Overlay draws. Both
 * layers have the view's size in millimetres, and Overlay places positions through the view's
 * ToPaper, so they line up only if the image was composed from the same view.
 */
#include "report/MapFigure.h"

#include "report/PageText.h"

#include <QStringList>
#include <cmath>

namespace Report {

namespace {

// A note over a map is one line of SVG text, which does not wrap: about what the narrower map
// holds at its font size. Without a map the note wraps in the map's box, which holds about 300.
constexpr qsizetype NoteOverMapBound = 60;
constexpr qsizetype NoteInBoxBound = 300;

// The decimal separator is a point in any locale, as SVG and CSS need; two decimals are a
// hundredth of a millimetre on paper.
QString Number(double value) {
    return QString::number(value, 'f', 2);
}

QString Points(const TMapView& view, const std::vector<TLatLon>& ring) {
    QStringList points;
    for (const TLatLon& position : ring) {
        const QPointF at = view.ToPaper(position);
        points << Number(at.x()) + QLatin1Char(',') + Number(at.y());
    }
    return points.join(QLatin1Char(' '));
}

// Fed with the round lengths of ScaleBarMetres: 500 gives "500 m", 2000 gives "2 km".
QString DistanceText(double metres) {
    return metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000)
                          : QStringLiteral("%1 m").arg(metres);
}

// White under the text, so that it reads over any map.
const char* const Halo = "paint-order=\"stroke\" stroke=\"#fff\" stroke-width=\"0.6\" "
                         "stroke-linejoin=\"round\"";

// The viewBox makes one SVG unit a millimetre, so the coordinates, radii and font sizes here are
// paper millimetres. Each arg call takes its strings together and fills them in one pass: a "%1"
// inside a label stays text.
QString Overlay(const TMapFigure& figure) {
    const TMapView& view = figure.View;
    QString svg = QStringLiteral("<svg class=\"overlay\" viewBox=\"0 0 %1 %2\" width=\"%1mm\" "
                                 "height=\"%2mm\" font-size=\"2.4\">\n")
                      .arg(Number(view.WidthMm), Number(view.HeightMm));
    for (const TMapOutline& outline : figure.Outlines)
        if (!outline.Ring.empty())
            svg += QStringLiteral("<polygon points=\"%1\" fill=\"none\" stroke=\"%2\" "
                                  "stroke-width=\"0.55\"/>\n")
                       .arg(Points(view, outline.Ring), outline.Colour);
    // SVG paints in document order, so markers cover the outlines, and the legend, written later,
    // covers both.
    for (const TMapMarker& marker : figure.Markers) {
        const QPointF at = view.ToPaper(marker.Position);
        if (marker.Number.isEmpty()) {
            svg += QStringLiteral("<circle class=\"marker\" cx=\"%1\" cy=\"%2\" r=\"1.3\" "
                                  "fill=\"%3\" stroke=\"#000\" stroke-width=\"0.35\"/>\n")
                       .arg(Number(at.x()), Number(at.y()), QString::fromLatin1(MarkerColour));
        } else {
            svg += QStringLiteral("<circle class=\"marker\" cx=\"%1\" cy=\"%2\" r=\"1.9\" "
                                  "fill=\"#000\" stroke=\"#fff\" stroke-width=\"0.4\"/>"
                                  "<text x=\"%1\" y=\"%3\" text-anchor=\"middle\" fill=\"#fff\" "
                                  "font-size=\"2.2\">%4</text>\n")
                       .arg(Number(at.x()), Number(at.y()), Number(at.y() + 0.8),
                            PageText(marker.Number));
        }
    }
    // The legend: each outline's colour and label, top left.
    double y = 1.5;
    // An outline with an empty ring still gets its row. Rows start at 1.5 and 4.9 and so on, and y
    // ends below the last one, where the note goes.
    for (const TMapOutline& outline : figure.Outlines) {
        svg += QStringLiteral("<rect x=\"1.5\" y=\"%1\" width=\"4\" height=\"2.4\" fill=\"#fff\" "
                              "stroke=\"%2\" stroke-width=\"0.55\"/>"
                              "<text x=\"6.5\" y=\"%3\" %4>%5</text>\n")
                   .arg(Number(y), outline.Colour, Number(y + 2.0), QString::fromLatin1(Halo),
                        PageText(outline.Label));
        y += 3.4;
    }
    if (!figure.Note.isEmpty())
        svg += QStringLiteral("<text x=\"1.5\" y=\"%1\" fill=\"#a00\" %2>%3</text>\n")
                   .arg(Number(y + 2.0), QString::fromLatin1(Halo),
                        ShortPageText(figure.Note, NoteOverMapBound));
    // The scale bar, bottom left.
    const double metres = ScaleBarMetres(view.MetresPerMm, view.WidthMm / 4);
    const double length = metres / view.MetresPerMm;
    // The bar's lower edge and the attribution's baseline share this height; the distance stands
    // above the bar.
    const double bottom = view.HeightMm - 2;
    svg += QStringLiteral("<rect x=\"1.5\" y=\"%1\" width=\"%2\" height=\"1.2\" fill=\"#000\" "
                          "stroke=\"#fff\" stroke-width=\"0.3\"/>"
                          "<text x=\"1.5\" y=\"%3\" %4>%5</text>\n")
               .arg(Number(bottom - 1.2), Number(length), Number(bottom - 2.0),
                    QString::fromLatin1(Halo), DistanceText(metres));
    // The attribution, bottom right.
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"2\" %3>%4"
                          "</text>\n")
               .arg(Number(view.WidthMm - 1.5), Number(bottom), QString::fromLatin1(Halo),
                    PageText(figure.Attribution));
    return svg + QStringLiteral("</svg>\n");
}

} // namespace

// Takes the power of ten at or below the longest length, then the largest factor that still fits:
// 25 m a millimetre over 30 mm is 750 m, the step is 100, and 5 times 100 fits, so the bar is 500
// m, or 20 mm. Both arguments must be above 0 for the logarithm.
double ScaleBarMetres(double metresPerMm, double longestMm) {
    const double most = metresPerMm * longestMm;
    double step = std::pow(10.0, std::floor(std::log10(most)));
    for (const double factor : {5.0, 2.0, 1.0})
        if (step * factor <= most)
            return step * factor;
    // Reached when rounding in log10 or pow leaves the step just above the limit.
    return step;
}

QString MapFigureHtml(const TMapFigure& figure) {
    const TMapView& view = figure.View;
    QString html = QStringLiteral("<figure class=\"map\"><figcaption>%1</figcaption>"
                                  "<div class=\"mapbox\" style=\"width:%2mm;height:%3mm\">")
                       .arg(PageText(figure.Title), Number(view.WidthMm), Number(view.HeightMm));
    if (figure.Image.isEmpty()) {
        html += QStringLiteral("<p class=\"mapnote\">地図なし：%1</p>")
                    .arg(ShortPageText(figure.Note, NoteInBoxBound));
    } else {
        // Base64 has no character that could end the attribute, so the image needs no escaping.
        html += QStringLiteral("<img src=\"data:image/jpeg;base64,%1\" alt=\"\" "
                               "style=\"width:%2mm;height:%3mm\">")
                    .arg(QString::fromLatin1(figure.Image.toBase64()), Number(view.WidthMm),
                         Number(view.HeightMm));
        html += Overlay(figure);
    }
    return html + QStringLiteral("</div></figure>\n");
}

} // namespace Report
