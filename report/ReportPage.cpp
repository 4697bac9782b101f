/*
 * Builds the report as one HTML string. ReportHtml asks PageCount for the total, then writes the
 * summary pages and the site pages, each between TPageFrame's Open and Close. SummaryPageStarts
 * serves both the count and the splitting of the list, so the total in the footers agrees with the
 * pages written. Texts from the list are shortened and made page text where they enter the markup,
 * while Row takes its cells as finished markup. The script of FitPagesScript works on the nesting
 * of section, sheet and fit that the frame writes, so the two have to change together.
 */
#include "report/ReportPage.h"

#include "report/CurvePlot.h"
#include "report/PageText.h"

#include <QStringList>

namespace Report {

namespace {

// A summary row stays one line: its cells are cut at what their columns hold.
constexpr qsizetype SummaryNameBound = 24;
constexpr qsizetype SummaryValueBound = 14;

// The page box is exactly A4 and `@page` has no margin, so one section gives one sheet of paper.
// The sheet inside is 182 mm wide (210 - 14 - 14) and 267 mm high (297 - 12 - 18), and the footer
// lies in the 18 mm left below it. Both boxes hide what overflows, which is why the content has to
// be measured before printing. The last page drops its page break, so no blank page follows it.
const char* const PageStyle = R"(
@page { size: A4; margin: 0; }
html, body { margin: 0; padding: 0; }
body { font-family: "Noto Sans CJK JP", "Noto Sans CJK", sans-serif; font-size: 8.5pt;
       color: #111; overflow-wrap: anywhere; }
.page { width: 210mm; height: 297mm; box-sizing: border-box; position: relative;
        overflow: hidden; page-break-after: always; break-after: page; }
.page:last-child { page-break-after: auto; break-after: auto; }
/* What a page holds, within its margins; the footer is below it. */
.sheet { position: absolute; top: 12mm; left: 14mm; right: 14mm; bottom: 18mm; overflow: hidden; }
h1 { font-size: 15pt; margin: 0 0 1mm 0; }
h2 { font-size: 10pt; margin: 1.8mm 0 0.8mm 0; border-bottom: 0.3mm solid #555; }
.site { font-size: 10pt; margin: 0 0 2mm 0; color: #333; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
td, th { border: 0.2mm solid #999; padding: 0.5mm 1.5mm; text-align: left; vertical-align: top; }
th { background: #eee; font-weight: normal; width: 38%; }
table.summary { table-layout: auto; }
.summary th { width: auto; }
.summary td, .summary th { font-size: 8pt; }
.num { font-family: "Noto Sans Mono CJK JP", monospace; }
.missing { color: #a00; }
.box { border: 0.3mm dashed #777; height: 20mm; padding: 2mm; box-sizing: border-box;
       color: #555; }
.plot { border: 0.3mm solid #bbb; padding: 1mm; }
.plot svg { display: block; }
.columns { display: grid; grid-template-columns: 1fr 1fr; column-gap: 4mm; }
.columns th { width: 42%; }
table.state { margin-top: 1mm; }
table.state th { width: 19%; }
table.state td { font-size: 7.5pt; }
.maps { display: flex; justify-content: space-between; margin-bottom: 2mm; }
figure.map { margin: 0; }
figure.map figcaption { font-size: 7.5pt; color: #333; margin: 0 0 0.5mm 0; }
.mapbox { position: relative; overflow: hidden; border: 0.2mm solid #777; box-sizing: content-box;
          background: #f4f4f0; }
.mapbox img, .mapbox svg { position: absolute; left: 0; top: 0; display: block; }
.mapbox svg text { font-family: "Noto Sans CJK JP", sans-serif; }
.mapnote { margin: 0; padding: 3mm; color: #a00; }
.note { font-size: 7pt; color: #333; margin: 1mm 0; }
footer { position: absolute; left: 14mm; right: 14mm; bottom: 8mm; font-size: 7.5pt;
         color: #555; border-top: 0.2mm solid #999; padding-top: 1mm;
         display: flex; justify-content: space-between; }
)";

// One frame serves the whole document, and its counter gives the page numbers, so each Open needs
// exactly one Close, in the order of the pages. It holds the context by reference and must not
// outlive it.
struct TPageFrame {
    const TReportContext& Context;
    int Total = 0;
    int Next = 1;

    QString Open() const {
        return QStringLiteral("<section class=\"page\"><div class=\"sheet\"><div class=\"fit\">\n");
    }
    // Ends what Open began and moves the frame on to the next page.
    QString Close() {
        const QString footer =
            QStringLiteral("</div></div>\n<footer><span>Tolvera %1</span><span>作成 %2</span>"
                           "<span>%3 / %4 ページ</span></footer>\n</section>\n")
                .arg(PageText(Context.ProgramVersion), PageText(Context.Retrieved))
                .arg(Next)
                .arg(Total);
        // Stepped after the footer is made: with a Total of 4 the first page reads "1 / 4" and the
        // next one "2 / 4".
        ++Next;
        return footer;
    }
};

// A value of the batch, or the mark of a missing one: why it is missing is on the page, in the
// row of the request's state.
QString Value(const TSiteRecord& site, std::string_view column, const TReportContext& context,
              const QString& unit = QString()) {
    // `unit` is added as it is, outside the number's span, and only when there is a value: a
    // missing AVS30 shows its mark without a stray "m/s".
    const QString value = site.Value(column);
    if (!value.isEmpty())
        return QStringLiteral("<span class=\"num\">%1</span>%2")
            .arg(ShortPageText(value, CellBound), unit);
    return context.Offline ? QStringLiteral("<span class=\"missing\">— 未取得（オフライン）</span>")
                           : QStringLiteral("<span class=\"missing\">—</span>");
}

// For values that come from the hazard service. With the service asked, an empty value points the
// reader to the row of the request's state. Offline, Value's own mark already gives the reason.
QString ServiceValue(const TSiteRecord& site, std::string_view column,
                     const TReportContext& context, const QString& unit = QString()) {
    if (context.Offline)
        return Value(site, column, context, unit);
    const QString value = site.Value(column);
    if (value.isEmpty())
        return QStringLiteral("<span class=\"missing\">— 値なし（「取得の状況」を参照）</span>");
    return Value(site, column, context, unit);
}

// Both arguments go in as markup, so the caller has to have passed any foreign text through
// PageText or ShortPageText. They are filled in by one `arg` call: a "%1" or "%2" inside a cell
// stays as it is and is not taken for a place to fill.
QString Row(const QString& label, const QString& cell) {
    return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(label, cell);
}

// The site's name for headings: the list's first cell that is not a coordinate's number.
QString SiteName(const TSiteRecord& site, std::size_t index) {
    for (const auto& [header, value] : site.Entered) {
        bool number = false;
        value.toDouble(&number);
        // The cells "35.68" and "東京駅" give "東京駅". A name made of digits alone counts as a number
        // too and is passed over. The value is returned uncut and not yet made page text, which is
        // left to the callers.
        if (!number && !value.trimmed().isEmpty())
            return value;
    }
    // Reached when the cells are all numbers or blank, as for a list with just a latitude and a
    // longitude. `index` counts from 0, so the first site reads "地点 1".
    return QStringLiteral("地点 %1").arg(index + 1);
}

// Each header and value is cut by itself first, so that one long cell does not crowd out those
// after it. The joined line is then bounded again as a whole, and made page text once.
QString EnteredText(const TSiteRecord& site) {
    QStringList cells;
    for (const auto& [header, value] : site.Entered)
        cells << QStringLiteral("%1: %2").arg(ShortText(header, NameBound),
                                              ShortText(value, NameBound));
    return ShortPageText(cells.join(QStringLiteral("、 ")), ReasonBound);
}

// Returns markup that is ready for Row and for the notes. A table without a recorded rule says so
// instead of leaving an empty place.
QString TableText(const TTableIdentity& table) {
    if (!table.Used)
        return QStringLiteral(
            "<span class=\"missing\">テーブルなし（係数は引いていません）</span>");
    return QStringLiteral("%1（%2 バイト、%3、規則: %4）")
        .arg(ShortPageText(table.Name, NameBound))
        .arg(table.Size)
        .arg(PageText(table.Modified), table.Rule.isEmpty() ? QStringLiteral("記録なし")
                                                            : ShortPageText(table.Rule, CellBound));
}

QString UsedPosition(const TSiteRecord& site) {
    const QString lat = site.Value("lat_used"), lon = site.Value("lon_used");
    // Only when both are empty is the position said to be as entered. If just one were missing,
    // the pair would be shown with a gap in it.
    if (lat.isEmpty() && lon.isEmpty())
        return QStringLiteral("入力どおり");
    return QStringLiteral("<span class=\"num\">%1, %2</span>")
        .arg(ShortPageText(lat, NameBound), ShortPageText(lon, NameBound));
}

// The row that the marks of missing service values refer to, so the error has to be shown here.
// The offline sentence does not replace the error: a site can have both, for example when its
// position could not be read.
QString RequestState(const TSiteRecord& site, const TReportContext& context) {
    const QString status = site.Value("status");
    const QString error = site.Value("error");
    QString text =
        QStringLiteral("<span class=\"num\">%1</span>").arg(ShortPageText(status, NameBound));
    if (context.Offline)
        text +=
            QStringLiteral("：オフラインで作成。ハザードステーションには問い合わせていません。");
    if (!error.isEmpty())
        text += QStringLiteral("<br><span class=\"missing\">%1</span>")
                    .arg(ShortPageText(error, ReasonBound));
    return text;
}

// Gives the content of one page only; sheet and footer come from TPageFrame. The site's curves and
// maps must be attached beforehand, as they are drawn here from the record.
QString SitePage(const TSiteRecord& site, std::size_t index, const TReportContext& c) {
    QString html;
    html += QStringLiteral("<h1>地盤増幅率 地点報告</h1>\n<p class=\"site\">%1</p>\n")
                .arg(ShortPageText(SiteName(site, index), NameBound));
    html += QStringLiteral("<h2>位置</h2>\n<table>\n");
    html += Row(QStringLiteral("入力"), EnteredText(site));
    html += Row(QStringLiteral("使用した位置（WGS 84 緯度, 経度）"), UsedPosition(site));
    // A site placed by its address: the address the search found there, and how much of the
    // list's address it covers.
    if (const QString match = site.Value("geocode_match"); !match.isEmpty())
        html += Row(QStringLiteral("住所検索の一致"),
                    QStringLiteral("%1（%2 まで一致）")
                        .arg(ShortPageText(match, CellBound),
                             ShortPageText(site.Value("geocode_level"), NameBound)));
    // Through Value, not ServiceValue, as are the mesh code and the table's factor below: when one
    // is missing online it gets the bare dash, without the pointer to the request's state.
    html +=
        Row(QStringLiteral("旧日本測地系（Tokyo Datum 緯度, 経度）"),
            QStringLiteral("%1, %2").arg(Value(site, "tokyo_lat", c), Value(site, "tokyo_lon", c)));
    html += QStringLiteral("</table>\n<h2>地図</h2>\n");
    if (site.Maps.empty()) {
        html += QStringLiteral("<div class=\"box\">地図は描かれていません。位置は上の座標と"
                               "メッシュコードで示します。</div>\n");
    } else {
        html += QStringLiteral("<div class=\"maps\">");
        for (const TMapFigure& map : site.Maps)
            html += MapFigureHtml(map);
        html += QStringLiteral("</div>\n");
    }
    // The values in two columns, so that the maps, the curve and the notes fit the page.
    html += QStringLiteral("<div class=\"columns\"><div>\n<h2>地盤増幅率</h2>\n<table>\n");
    html += Row(QStringLiteral("J-SHIS 地盤増幅率 V1"), ServiceValue(site, "jshis_v1", c));
    html += Row(QStringLiteral("J-SHIS 地盤増幅率 V2"), ServiceValue(site, "jshis_v2", c));
    html += Row(QStringLiteral("2分の1地域メッシュコード（500 m）"), Value(site, "mesh_code", c));
    html += Row(QStringLiteral("テーブルの係数"), Value(site, "factor", c));
    html += Row(QStringLiteral("テーブル"), TableText(c.Table));
    html += QStringLiteral("</table>\n</div><div>\n<h2>表層地盤（2020年モデル）</h2>\n<table>\n");
    html += Row(QStringLiteral("地盤増幅率 ARV"), ServiceValue(site, "jshis_v4", c));
    html +=
        Row(QStringLiteral("AVS30"), ServiceValue(site, "jshis_v4_avs", c, QStringLiteral(" m/s")));
    // Only the code carries the mark of a missing value. An empty name adds nothing, so the mark
    // is not shown twice in one cell.
    html +=
        Row(QStringLiteral("微地形区分"),
            QStringLiteral("%1 %2").arg(ServiceValue(site, "jshis_v4_jcode", c),
                                        ShortPageText(site.Value("jshis_v4_jname"), CellBound)));
    html += QStringLiteral("</table>\n<h2>今後30年間に各震度以上となる確率（2024年版）</h2>\n"
                           "<table>\n");
    // The probabilities are shown as the batch wrote them, with no conversion to percent.
    html += Row(QStringLiteral("震度5弱以上"), ServiceValue(site, "t30_i45_ps", c));
    html += Row(QStringLiteral("震度5強以上"), ServiceValue(site, "t30_i50_ps", c));
    html += Row(QStringLiteral("震度6弱以上"), ServiceValue(site, "t30_i55_ps", c));
    html += Row(QStringLiteral("震度6強以上"), ServiceValue(site, "t30_i60_ps", c));
    html += QStringLiteral("</table>\n</div></div>\n");
    // Across the page: a failed request's reason can be long.
    html += QStringLiteral("<table class=\"state\">\n") +
            Row(QStringLiteral("取得の状況"), RequestState(site, c)) + QStringLiteral("</table>\n");
    html += QStringLiteral("<h2>ハザードカーブ（2024年版 平均ケース・全地震）</h2>\n"
                           "<div class=\"plot\">%1</div>\n")
                .arg(CurvePlotSvg(site.Curves));
    html += QStringLiteral("<h2>出典</h2>\n<p class=\"note\">");
    // Offline the source line names neither the service's models nor a time of retrieval, since no
    // value on the page came from a request.
    if (c.Offline)
        html += QStringLiteral("ハザードステーション：問い合わせていません（オフライン）。<br>");
    else
        html +=
            QStringLiteral("防災科学技術研究所 地震ハザードステーション J-SHIS（%1）："
                           "表層地盤 V1・V2・V4（2020年モデル）、確率論的地震動予測地図 "
                           "Y2024 AVR TTL_MTTL とそのハザードカーブ（T30・T50）。取得日時 %2。<br>")
                .arg(ShortPageText(c.ServiceUrl, CellBound), PageText(c.Retrieved));
    html += QStringLiteral("地点のテーブル：%1。<br>Tolvera %2。</p>\n")
                .arg(TableText(c.Table), PageText(c.ProgramVersion));
    html += QStringLiteral(
        "<h2>各値の意味</h2>\n<p class=\"note\">地盤増幅率は工学的基盤から地表までの最大速度の"
        "増幅の目安で、250 m 四方の平均値です（V1・V2 は表層地盤モデルの版）。テーブルの係数は"
        "地点を含む 500 m の2分の1地域メッシュ（旧日本測地系）の値で、テーブルの規則で作られて"
        "います。AVS30 は地表から深さ 30 m までの平均S波速度、微地形区分はその推定の元になった"
        "地形の分類です。確率は今後30年間にその震度以上となる確率（平均ケース・全地震）です。"
        "ハザードカーブは工学的基盤の最大速度（cm/s）ごとの、今後30年・50年にそれ以上となる"
        "確率で、地点の地盤による増幅を含みません。"
        "いずれもメッシュ単位の推定値で、個々の敷地の地盤調査に代わるものではありません。</p>\n");
    return html;
}

// `index` is the place in the whole list, not on the page, so the numbers run on from one summary
// page to the next.
QString SummaryRow(const TSiteRecord& site, std::size_t index) {
    QString html = QStringLiteral("<tr><td>%1</td><td>%2</td>")
                       .arg(index + 1)
                       .arg(ShortPageText(SiteName(site, index), SummaryNameBound));
    // Eight columns that follow the number and the name. Their order has to match the ten headings
    // written in SummaryPage, as nothing else ties a value to its heading.
    for (const char* column : {"mesh_code", "factor", "jshis_v1", "jshis_v2", "jshis_v4",
                               "jshis_v4_avs", "t30_i55_ps", "status"})
        html += QStringLiteral("<td>%1</td>")
                    .arg(site.Value(column).isEmpty()
                             ? QStringLiteral("—")
                             : ShortPageText(site.Value(column), SummaryValueBound));
    return html + QStringLiteral("</tr>\n");
}

// Asked both when the list is split and when the first page is written: if the two disagreed, the
// map would stand above a full page's 28 rows, or 20 rows would stand alone.
bool HasSummaryMap(const TReportContext& c) {
    return c.SummaryMap.View.WidthMm > 0;
}

// The sites on each summary page: fewer on the first, under the map of all sites.
std::vector<std::size_t> SummaryPageStarts(std::size_t sites, const TReportContext& c) {
    // The first start is there from the beginning, so a list without sites still has one summary
    // page. With 50 sites and a map the starts are 0, 20 and 48; without a map they are 0 and 28.
    std::vector<std::size_t> starts{0};
    std::size_t next = HasSummaryMap(c) ? SummaryRowsUnderMap : SummaryRowsPerPage;
    // A start equal to the number of sites is not added: 20 sites under the map fill one page, and
    // no empty page follows.
    for (; next < sites; next += SummaryRowsPerPage)
        starts.push_back(next);
    return starts;
}

// Writes the rows from `from` up to but not including `to`. The heading counts the sites of the
// whole list, not those of this page.
QString SummaryPage(const std::vector<TSiteRecord>& sites, std::size_t from, std::size_t to,
                    const TReportContext& c) {
    QString html = QStringLiteral("<h1>地盤増幅率 地点一覧</h1>\n<p class=\"site\">%1 地点</p>\n")
                       .arg(sites.size());
    if (from == 0 && HasSummaryMap(c))
        html += QStringLiteral("<div class=\"maps\">%1</div>\n").arg(MapFigureHtml(c.SummaryMap));
    html += QStringLiteral(
        "<table class=\"summary\">\n"
        "<tr><th>番号</th><th>地点</th><th>メッシュコード</th><th>係数</th><th>V1</th>"
        "<th>V2</th><th>ARV 2020</th><th>AVS30</th><th>30年 6弱以上</th><th>状況</th></tr>\n");
    for (std::size_t i = from; i < to; ++i)
        html += SummaryRow(sites[i], i);
    html += QStringLiteral("</table>\n<p class=\"note\">—：値なし%1。テーブル：%2</p>\n")
                .arg(c.Offline
                         ? QStringLiteral("（オフラインで作成、ハザードステーションには問い合わせて"
                                          "いません）")
                         : QStringLiteral("（理由は各地点のページ）"),
                     TableText(c.Table));
    return html;
}

} // namespace

// Has to follow the same two flags and the same starts as ReportHtml, or the footers would show a
// wrong total. 50 sites with a map, summary and site pages make 3 + 50 = 53.
int PageCount(std::size_t sites, const TReportContext& context) {
    return (context.Summary ? static_cast<int>(SummaryPageStarts(sites, context).size()) : 0) +
           (context.SitePages ? static_cast<int>(sites) : 0);
}

// The steps 19 down to 15 over 20 give zooms of 0.95 to 0.75. The sheet is measured again before
// each one, so a page stops at the first zoom that fits, and a page that fits from the start is
// left alone. A page without the expected sheet and fit elements is reported as unfit, since it
// could not be measured.
QString FitPagesScript() {
    // Zoom in steps of 5 %: each step lays the page out again, and the notes (7 pt) stay
    // readable on paper at 75 % (5.25 pt).
    return QStringLiteral(R"((() => {
  const unfit = [];
  document.querySelectorAll('section.page').forEach((page, index) => {
    const sheet = page.querySelector(':scope > .sheet');
    const fit = sheet && sheet.querySelector(':scope > .fit');
    if (!fit) {
      unfit.push(index + 1);
      return;
    }
    const overflows = () =>
        sheet.scrollHeight > sheet.clientHeight || sheet.scrollWidth > sheet.clientWidth;
    for (let step = 19; step >= 15 && overflows(); --step)
      fit.style.zoom = step / 20;
    if (overflows())
      unfit.push(index + 1);
  });
  return unfit;
})())");
}

QString ReportHtml(const std::vector<TSiteRecord>& sites, const TReportContext& context) {
    // The total is needed before the first page is written, because every footer shows it.
    TPageFrame frame{context, PageCount(sites.size(), context)};
    // The style sheet is full of percent signs. It is put in by the only `arg` call on this
    // string; a further call would search the inserted style for places to fill as well.
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
                       "<title>地盤増幅率 地点報告</title><style>%1</style></head>"
                       "<body>\n")
            .arg(QString::fromUtf8(PageStyle));
    if (context.Summary) {
        const std::vector<std::size_t> starts = SummaryPageStarts(sites.size(), context);
        for (std::size_t page = 0; page < starts.size(); ++page) {
            // A page ends where the next one starts, and the last page ends with the list.
            const std::size_t to = page + 1 < starts.size() ? starts[page + 1] : sites.size();
            // Open changes nothing in the frame, and the page's content does not use it, so the
            // order in which the three parts are evaluated does not affect the numbering.
            html += frame.Open() + SummaryPage(sites, starts[page], to, context) + frame.Close();
        }
    }
    if (context.SitePages) {
        for (std::size_t i = 0; i < sites.size(); ++i)
            html += frame.Open() + SitePage(sites[i], i, context) + frame.Close();
    }
    return html + QStringLiteral("</body></html>\n");
}

} // namespace Report
