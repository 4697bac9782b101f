// The run that asks the hazard service (and the address search) for a CSV list: its settings,
// its stop on a signal, the curves' file, and the earlier output it takes over and replaces.

#include "tools/lookup/LookupRun.h"

#include "rtl/ToolText.h"
#include "sites/CurveFile.h"
#include "sites/ProgressText.h"
#include "sites/RemoteBatch.h"
#include "tools/common/StopSignal.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

using namespace ToolCommon; // exit statuses
using namespace ToolText;   // texts out, in the message language

Sites::BatchOptions WithPlaces(const Options& options) {
    return BatchWithPlaces(options, PlaceAskingFor(options, Say));
}

Sites::RemoteSettings RemoteSettingsFor(const Options& options) {
    Sites::RemoteSettings settings;
    settings.Asked = {options.Remote ? options.Versions : std::vector<int>(),
                      options.Fields,
                      options.Hazard,
                      {},
                      {}};
    ApplyServiceOptions(options, settings, Say);
    settings.Stop = &StopRequested;
    settings.Notice = [](const QString& notice) { Say(notice); };
    if (::isatty(STDERR_FILENO) == 1) {
        settings.Progress = [](const Sites::RemoteProgress& p) {
            const QString line = Sites::FormatProgress(p.Done, p.Total, p.DoneThisRun, p.Seconds);
            Print(stderr, QStringLiteral("\r%1\x1b[K%2")
                              .arg(line, p.Last ? QStringLiteral("\n") : QString()));
        };
    }
    return settings;
}

namespace {

// The hazard curves' file (--curve): opened before the run, said when it cannot be written.
class CurveOutput {
public:
    explicit CurveOutput(const std::string& path)
        : FPath(path), FFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)),
          FFile(FFd) {
        if (FFd < 0)
            SayCannotWrite(errno);
    }
    ~CurveOutput() {
        if (FFd >= 0)
            ::close(FFd);
    }
    CurveOutput(const CurveOutput&) = delete;
    CurveOutput& operator=(const CurveOutput&) = delete;

    bool Opened() const { return FFd >= 0; }
    Sites::CurveFile& File() { return FFile; }

    // Writes what is left and closes the file; false after saying why it could not be written.
    // Says how many curves could not be had, and where the reasons are.
    bool Close() {
        const bool flushed = FFile.Flush();
        const int fd = std::exchange(FFd, -1);
        if (!flushed) {
            ::close(fd);
            Say(QCoreApplication::translate("tolvera-lookup", "cannot write %1: %2")
                    .arg(PathText(FPath), QString::fromStdString(FFile.SystemError())));
            return false;
        }
        if (::close(fd) != 0) {
            SayCannotWrite(errno);
            return false;
        }
        if (FFile.Missing() > 0)
            Say(QCoreApplication::translate("tolvera-lookup",
                                            "%1 of %2 hazard curves could not be had; %3 says why")
                    .arg(FFile.Missing())
                    .arg(FFile.Missing() + FFile.Curves())
                    .arg(PathText(FPath)));
        return true;
    }

private:
    void SayCannotWrite(int error) const {
        Say(QCoreApplication::translate("tolvera-lookup", "cannot write %1: %2")
                .arg(PathText(FPath), SystemText(error)));
    }

    std::string FPath;
    int FFd;
    Sites::CurveFile FFile;
};

} // namespace

int LookUpRemote(const Options& options, TolveraUnit::TMeshTable* table) {
    const std::optional<std::string> target = options.Output ? options.Output : options.Resume;
    const int input = OpenInput(*options.Csv);
    if (input < 0)
        return ExitIo;
    int previous = -1;
    if (options.Resume) {
        previous = ::open(options.Resume->c_str(), O_RDONLY | O_CLOEXEC);
        if (previous < 0 && errno != ENOENT) {
            const int error = errno;
            Say(QCoreApplication::translate("tolvera-lookup", "cannot read %1: %2")
                    .arg(PathText(*options.Resume), SystemText(error)));
            return ExitIo;
        }
    }
    // The earlier output is replaced only once the new one is whole: an interruption or a failed
    // write leaves it as it was.
    const bool replace = target && options.Resume &&
                         (!options.Output || *options.Output == *options.Resume ||
                          SameFile(*options.Output, *options.Resume));
    std::string partName;
    int output = -1;
    Sites::OutputOpener opener = replace ? Sites::OutputOpener([&](std::string& error) {
        output = CreateBeside(*target, partName, error);
        return output;
    })
                                         : Opener(target, output);

    Sites::RemoteSettings settings = RemoteSettingsFor(options);
    StopAskingOnSignal();

    std::optional<CurveOutput> curves;
    if (options.Curve) {
        curves.emplace(*options.Curve);
        if (!curves->Opened())
            return ExitIo;
        settings.Asked.Curves = Hazard::DefaultCurveRequests();
        settings.Curve = [&curves](std::size_t row, const Hazard::CurveRequest& curve,
                                   const std::vector<std::string>& texts, const QString& error) {
            curves->File().Add(row, curve, texts, error);
        };
    }

    Sites::RemoteOutcome outcome =
        Sites::RunRemoteBatch(input, previous, opener, table, WithPlaces(options), settings);
    if (previous >= 0)
        ::close(previous);
    if (curves && !curves->Close())
        return ExitIo;
    std::string closeError;
    if (!CloseOutput(output, true, closeError))
        outcome.Fail(Sites::BatchEnd::WriteFailed, closeError);
    const bool whole = outcome.End == Sites::BatchEnd::Done ||
                       outcome.End == Sites::BatchEnd::TableCut ||
                       outcome.End == Sites::BatchEnd::NothingFound;
    if (replace && output >= 0) {
        // rename puts the new file in the place of the name OUT, a link included: OUT never
        // becomes a link, and no file a link points to is written.
        if (whole && ::rename(partName.c_str(), target->c_str()) != 0)
            outcome.Fail(Sites::BatchEnd::WriteFailed, std::string(std::strerror(errno)));
        if (outcome.End == Sites::BatchEnd::WriteFailed || !whole)
            ::unlink(partName.c_str());
    }
    if (outcome.PreviousIgnored)
        Say(QCoreApplication::translate("tolvera-lookup",
                                        "%1 has other columns; every row was asked again")
                .arg(PathText(*options.Resume)));
    const QString written = replace && !partName.empty() ? PathText(partName) : OutputName(target);
    if (const std::optional<int> status = Failure(outcome, PathText(*options.Csv), written)) {
        if (replace && outcome.End == Sites::BatchEnd::WriteFailed)
            Say(QCoreApplication::translate("tolvera-lookup", "%1 is unchanged")
                    .arg(PathText(*target)));
        return *status;
    }
    const int status = Finish(outcome, outcome.Unanswered, TablePath(table));
    return curves && curves->File().Missing() > 0 && status == ExitOk ? ExitBadRows : status;
}
