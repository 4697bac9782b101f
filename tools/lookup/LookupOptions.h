#pragma once
// tolvera-lookup's command line: its options, their checks, its help text and how it says what
// is wrong. The options of a site list are read by the tools' shared reader
// (tools/common/ListOptions.h); the rest are this tool's own.

#include "sites/RemoteQuery.h"
#include "tools/common/ExitStatus.h"
#include "tools/common/HelpOrVersion.h"
#include "tools/common/ListOptions.h"
#include "tools/common/ServiceOptions.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

// Beyond the statuses the tools share: the service did not give some values; the service knew
// none of the positions (every request got 404: a wrong --service address, mostly).
constexpr int ExitUnanswered = 5;
constexpr int ExitNothingFound = 6;

// The list's options (Csv, Sheet, Batch ...) come from TListOptions, the service's (--service,
// --gap ...) from TServiceOptions; -o, --excel and --encoding-out (how the result is written)
// and what the remote run asks are this tool's.
struct Options : ToolCommon::THelpOrVersion, ToolCommon::TListOptions, ToolCommon::TServiceOptions {
    std::optional<std::string> Table;
    std::optional<std::string> Output;
    std::vector<std::string> Positionals;
    bool Remote = false;
    std::vector<int> Versions{1, 2};
    std::vector<Sites::ModelField> Fields{Sites::ModelField::Arv};
    Sites::HazardModel Hazard = Sites::HazardModel::None;
    std::optional<std::string> Resume;
    std::optional<std::string> Curve;
    bool RemoteOptionSeen = false;
};

// The command line read and checked; throws ToolCommon::UsageRefusal when it cannot be run.
Options ParseArguments(int argc, char** argv);

// The text of --help, in the message language.
QString LookupHelp();

// A message on standard error, after the tool's name.
void Say(const QString& message);

// Says what is wrong with the command line, and how to get help; the exit status for it.
int Usage(const QString& message);
