#pragma once
// The program's own URL scheme, through which the map page asks the program for what a local file
// cannot read itself (the hazard service's replies carry no CORS headers, so the program fetches
// them with its own client).
//
// The engine lets the map page read the scheme's answers with XMLHttpRequest (not fetch).
// Only the map page's own script is answered: a request must come from the map page's document
// with the key the program gave that page (HostPage.h), and be an XMLHttpRequest
// (PageRequestInterceptor.h); an image, a frame, or a redirect from a tile server or an address
// search, gets nothing and never reaches the answers. Every other request is refused here, before
// anything above the browser sees it; what a map page's request is answered with is the answers'
// business (ProgramSchemeAnswers.h).

#include "browser/ProgramSchemeAnswers.h"

#include <QList>
#include <QPointer>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <memory>

namespace TolveraUnit {

class THostPage;

// Makes the answers when the map pages' profile is made; they live as long as it.
using TProgramSchemeAnswersFactory = std::function<std::unique_ptr<TProgramSchemeAnswers>()>;

// Registers the scheme with the engine: before the application object is created.
void RegisterProgramScheme(TProgramSchemeAnswersFactory makeAnswers);
bool ProgramSchemeRegistered();

class TProgramSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Without answers, a map page's requests fail as unanswered.
    explicit TProgramSchemeHandler(std::unique_ptr<TProgramSchemeAnswers> answers,
                                   QObject* parent = nullptr);
    ~TProgramSchemeHandler() override;

    // A page whose map page may ask (pages that are gone are forgotten).
    void AddPage(THostPage* page);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    bool FromMapPage(const QWebEngineUrlRequestJob& job) const;

    QList<QPointer<THostPage>> FPages;
    std::unique_ptr<TProgramSchemeAnswers> FAnswers;
};

// The factory given to RegisterProgramScheme (empty when the scheme was not registered).
const TProgramSchemeAnswersFactory& ProgramSchemeAnswersFactory();

} // namespace TolveraUnit
