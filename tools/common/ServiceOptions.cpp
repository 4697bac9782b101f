/*
 * Reads the hazard service's options into TServiceOptions and hands them on in two forms: the
 * remote batch's settings and the address search's TPlaceAsking. The number options are rows of a
 * table pairing a name with a field and a range, while --service goes through the address parser
 * instead. Both forms take their pace from the same fields, so one --tries reaches both kinds of
 * request.
 */
#include "tools/common/ServiceOptions.h"

#include "hazard/ServiceSettings.h"
#include "rtl/ToolText.h"
#include "tools/common/ListOptions.h"
#include "tools/common/StopSignal.h"

#include <QCoreApplication>
#include <array>
#include <chrono>

namespace ToolCommon {

namespace {

// The whole-number settings and their ranges.
struct BoundedOption {
    const char* Name;
    // A pointer to member, which lets a single assignment in TakeServiceOption fill whichever
    // field the row names.
    int TServiceOptions::*Field;
    int Low;
    int High;
};
constexpr std::array<BoundedOption, 4> BoundedOptions{{
    {"--gap", &TServiceOptions::GapMs, 0, 60000},
    {"--jobs", &TServiceOptions::Jobs, 1, 4},
    {"--tries", &TServiceOptions::Tries, 1, 10},
    {"--backoff", &TServiceOptions::BackoffMs, 0, 60000},
}};

// The result points into the constant table and stays valid; --service has no row and gives
// nullptr.
const BoundedOption* BoundedOptionNamed(const std::string& arg) {
    for (const BoundedOption& option : BoundedOptions) {
        if (arg == option.Name)
            return &option;
    }
    return nullptr;
}

} // namespace

bool IsServiceOption(const std::string& arg) {
    return arg == "--service" || BoundedOptionNamed(arg) != nullptr;
}

bool TakeServiceOption(const std::vector<std::string>& args, std::size_t& i,
                       TServiceOptions& service) {
    const std::string& arg = args[i];
    // Tested before i moves, so the caller can offer the same argument to another parser.
    if (!IsServiceOption(arg))
        return false;
    if (i + 1 >= args.size())
        UsageError(QCoreApplication::translate("ListOptions", "%1 needs a value")
                       .arg(QString::fromStdString(arg)));
    const std::string& value = args[++i];
    if (const BoundedOption* bounded = BoundedOptionNamed(arg)) {
        // With --jobs 3 the row found has the range 1 to 4 and Jobs becomes 3; --jobs 9 throws and
        // leaves Jobs as it was.
        service.*bounded->Field = Bounded(value, bounded->Name, bounded->Low, bounded->High);
        return true;
    }
    // By the rule the window reads its setting with; a value it refuses is refused here before
    // anything is asked.
    const Hazard::ServiceAddress address =
        Hazard::ServiceAddressFrom(QString::fromStdString(value));
    if (!address.Problem.isEmpty())
        UsageError(QCoreApplication::translate(
                       "ServiceOptions",
                       "--service %1 is no http or https address of a host (without a query)")
                       .arg(ToolText::PathText(value)));
    service.Service = address.Url.toStdString();
    return true;
}

void ApplyServiceOptions(const TServiceOptions& service, Sites::RemoteSettings& settings,
                         const std::function<void(const QString&)>& say) {
    // An address from the command line means the stored setting is not read at all, so a problem
    // in it goes unmentioned.
    if (service.Service) {
        settings.BaseUrl = *service.Service;
    } else {
        const Hazard::ServiceAddress address = Hazard::ReadServiceAddress();
        if (!address.Problem.isEmpty())
            say(address.Problem);
        settings.BaseUrl = address.Url.toStdString();
    }
    settings.Gap = std::chrono::milliseconds(service.GapMs);
    settings.Jobs = service.Jobs;
    settings.Tries = service.Tries;
    settings.Backoff = std::chrono::milliseconds(service.BackoffMs);
}

TPlaceAsking PlaceAskingFor(const TServiceOptions& service,
                            const std::function<void(const QString&)>& say) {
    TPlaceAsking asking;
    asking.GapMs = service.GapMs;
    asking.Tries = service.Tries;
    asking.BackoffMs = service.BackoffMs;
    asking.Stop = &StopRequested;
    asking.Say = say;
    // The function is passed, not called, so building this leaves the signal handling as it is.
    asking.Asking = StopAskingOnSignal;
    return asking;
}

} // namespace ToolCommon
