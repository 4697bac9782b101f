/*
 * Finds what the batch tool adds to each request by timing the same fake service in two ways.
 * First a bare client in this process makes the requests; then the tool runs as a separate
 * process, once with a full CSV and once with a header-only one. Subtracting the empty run removes
 * start-up and finish, and subtracting the bare time removes the service's share. Each timing is
 * the best of several rounds, and a failure at any stage returns an "n/a" text instead of a
 * figure.
 */
#include "bench/RemoteOverhead.h"

#include "hazard/GetJshisArv.h"
#include "hazard/HttpClient.h"
#include "tests/support/FakeHazardService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace Bench {

namespace {

constexpr int Requests = 2000;
constexpr int Rounds = 3;

// Positions spread over the service area; one request each (version 1).
QByteArray Sites(int count) {
    // The header is written even for count 0, which gives the tool a file with no rows to request.
    QByteArray text = "lat,lon\n";
    // Latitude runs from 25.00 to 44.99 and then restarts with longitude 0.01 higher; 2000 rows
    // all stay at longitude 130.00.
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(25.0 + (i % 2000) * 0.01, 'f', 2) + "," +
                QByteArray::number(130.0 + (i / 2000) * 0.01, 'f', 2) + "\n";
    return text;
}

// Wall time of one tool run, or < 0 (with the reason) when it failed.
double ToolSeconds(const QString& csv, const QString& out, const std::string& service,
                   QString& note) {
    QProcess process;
    QElapsedTimer timer;
    // Started before the process, so launching the tool is part of the time; the run without
    // requests cancels it out.
    timer.start();
    process.start(QStringLiteral(TOLVERA_LOOKUP_PATH),
                  {"--csv", csv, "--remote", "--versions", "1", "--gap", "0", "--service",
                   QString::fromStdString(service), "-o", out});
    process.waitForFinished(600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        note = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return -1;
    }
    return seconds;
}

} // namespace

QString RemoteOverheadFigure() {
    QTemporaryDir dir;
    TestSupport::FakeHazardService service;
    service.SetDefaultReply(TestSupport::FakeReply::Ok(TestSupport::MeshInfoBody("1.23")));
    const QString many = dir.filePath("many.csv");
    const QString none = dir.filePath("none.csv");
    for (const auto& [path, count] : {std::pair{many, Requests}, std::pair{none, 0}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Sites(count)) < 0)
            return QStringLiteral("n/a (cannot write %1)").arg(path);
    }

    // The service's own time as a bare client on one kept-alive connection sees it: the same
    // request and reply code, nothing of the batch.
    double bare = -1;
    {
        Hazard::HttpClient client;
        const QString base = QString::fromStdString(service.BaseUrl());
        for (int round = 0; round < Rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < Requests; ++i) {
                // An empty factor ends the measurement, since a request without a value would not
                // be comparable with the batch's.
                if (Hazard::GetJshisArv(client, base, 1, 25.0f + (i % 2000) * 0.01f, 130.0f)
                        .isEmpty())
                    return QStringLiteral("n/a (the fake service gave no value)");
            }
            const double seconds = double(timer.nsecsElapsed()) / 1e9 / Requests;
            // A negative value means no round is done yet; after that the fastest round stays, as
            // outside load can only lengthen a run.
            bare = bare < 0 ? seconds : std::min(bare, seconds);
            service.ClearRequests();
        }
    }

    // The tool's start and finish without requests, taken off its time with requests.
    QString note;
    double withRequests = -1, without = -1;
    // Both runs take turns within a round, so a slow change in the machine's speed affects them
    // alike.
    for (int round = 0; round < Rounds; ++round) {
        const double a = ToolSeconds(many, dir.filePath("out.csv"), service.BaseUrl(), note);
        const double b = ToolSeconds(none, dir.filePath("out0.csv"), service.BaseUrl(), note);
        if (a < 0 || b < 0)
            return QStringLiteral("n/a (%1)").arg(note);
        withRequests = withRequests < 0 ? a : std::min(withRequests, a);
        without = without < 0 ? b : std::min(without, b);
        service.ClearRequests();
    }
    // For example, 2.5 s with requests and 0.1 s without give 1.2 ms per request; with 0.4 ms
    // bare, the reported overhead is 0.800 ms.
    const double perRequest = (withRequests - without) / Requests;
    return QStringLiteral("%1 ms (%2 ms per request in the batch, %3 ms bare; %4 requests, best "
                          "of %5)")
        .arg((perRequest - bare) * 1e3, 0, 'f', 3)
        .arg(perRequest * 1e3, 0, 'f', 3)
        .arg(bare * 1e3, 0, 'f', 3)
        .arg(Requests)
        .arg(Rounds);
}

} // namespace Bench
