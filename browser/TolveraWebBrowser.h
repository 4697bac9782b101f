#pragma once
// The main unit's browser control: the platform control plus the host answers and the script
// helpers the program needs.

#include "toolkit/WebBrowser.h"

namespace TolveraUnit {

class TWebBrowser : public ::TWebBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(TComponent* AOwner);
};

} // namespace TolveraUnit
