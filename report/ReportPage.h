#pragma once
// The report as one HTML document: A4 pages laid out by their own CSS, in Japanese, in Noto
// CJK. For a list, summary pages (a table of every site's main numbers) come first, then a page
// per site. Every text that comes from the list or the service is written as text, never as
// markup, without bidirectional controls.
//
// Each page carries its own footer (page number of all pages, run date, program version): the
// pages have a fixed height and the document knows how many there are, so the numbers are
// those of the PDF.

#include "report/BatchRecords.h"
#include "report/TableIdentity.h"

#include <QString>
#include <vector>

namespace Report {

struct TReportContext {
    TTableIdentity Table;
    QString ServiceUrl;     // the hazard service asked; empty when nothing was asked
    bool Offline = false;   // nothing was asked: the service's values are missing on purpose
    QString Retrieved;      // when the values were asked (ISO 8601, local time), the run's date
    QString ProgramVersion; // "0.1"
    bool Summary = true;    // the summary pages
    bool SitePages = true;  // a page per site
    // The summary's map of all sites; none made when its view has no size.
    TMapFigure SummaryMap;
};

// Sites in a summary page's table: more go on the next summary page.
inline constexpr int SummaryRowsPerPage = 28;
// On the first summary page, under the map of all sites.
inline constexpr int SummaryRowsUnderMap = 20;

// How many pages the document has.
int PageCount(std::size_t sites, const TReportContext& context);

QString ReportHtml(const std::vector<TSiteRecord>& sites, const TReportContext& context);

// A script for the laid-out document: a page whose content does not fit its sheet (texts are
// bounded, so none is expected) has its content made smaller, down to three quarters; the
// script evaluates to the numbers (from 1) of the pages that still do not fit, an empty list
// when every page is whole. Clipped content would otherwise go unseen.
QString FitPagesScript();

} // namespace Report
