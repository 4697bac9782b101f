#pragma once
// Readies the report's engine before the first report is asked for: the report's profile, its
// render process and the fonts of the pages are slow the first time in a run (about 2.5 s
// together), so the first report would take twice as long as the next. One page like a
// report's (a site's page with nothing known: the same CSS, fonts and plot) is laid out and
// printed to memory in the report's profile; the page and its PDF are then dropped. What stays
// is what a first report would leave: the profile, and the engine's memory for it.

namespace Report {

// Starts the warm-up without blocking (the engine works in its own process and threads); once
// in a run, later calls do nothing. Needs the application's event loop to finish.
void WarmReportEngine();

// True once the warm-up has printed its page (whether or not a report has run meanwhile).
bool ReportEngineWarm();

} // namespace Report
