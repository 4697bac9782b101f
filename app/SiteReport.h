#pragma once
// The current site's report from the main window, without a change to its layout: Ctrl+P prints
// it (the print dialog, then the printer), Ctrl+Shift+P saves it as PDF (a save dialog filled
// with 地点報告_CODE.pdf). The keys are caught beside the window, as its Ctrl+O is.
//
// The current site is what the window shows after 取得: the typed position and the four values
// in its boxes, which go on the page as they are shown (the page agrees with the window). What
// the window does not show (the 2020 model, the 2024 probabilities and hazard curves) is asked
// for that position, off the window's thread.

class QWidget;

namespace TolveraUnit {

class TForm1;

// Ctrl+Shift+P (the PDF) and Ctrl+P (the printer) on the window; the report's engine is
// readied WarmReportDelayMs after, at idle.
void AttachSiteReport(TForm1* form);
inline constexpr int WarmReportDelayMs = 3000;

// What Ctrl+Shift+P and Ctrl+P do: the save dialog (or the print dialog), then the report.
void SaveSiteReport(TForm1* form);
void PrintSiteReport(TForm1* form);

} // namespace TolveraUnit
