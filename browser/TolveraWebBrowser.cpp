#include "browser/TolveraWebBrowser.h"

namespace TolveraUnit {

TWebBrowser::TWebBrowser(TComponent* AOwner) : ::TWebBrowser(AOwner) {}

} // namespace TolveraUnit
