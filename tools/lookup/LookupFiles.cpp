// The files a run reads and writes: the list, the output, the file beside it that replaces it.

#include "tools/common/FileIdentity.h"
#include "tools/lookup/LookupRun.h"

#include "mesh/MeshTable.h"
#include "rtl/ToolText.h"
#include "sites/SheetReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ToolCommon; // exit statuses, file identities
using namespace ToolText;   // texts out, in the message language

int OpenInput(const std::string& path) {
    if (path == "-")
        return STDIN_FILENO;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Kept before the message is built, since translating and formatting may change errno.
        const int error = errno;
        Say(QCoreApplication::translate("tolvera-lookup", "cannot read %1: %2")
                .arg(PathText(path), SystemText(error)));
    }
    return fd;
}

bool SameFile(const std::string& a, const std::string& b) {
    return IdentityOf(a) == IdentityOf(b);
}

std::optional<int> RefuseOverwrites(const Options& options, const TolveraUnit::TMeshTable* table) {
    std::vector<std::string> written;
    if (options.Output)
        written.push_back(*options.Output);
    if (options.Resume)
        written.push_back(*options.Resume);
    if (options.Curve) {
        // Equal names are refused at once; different names are compared by the files' identities.
        if (options.Output &&
            (*options.Curve == *options.Output || SameFile(*options.Curve, *options.Output)))
            return Usage(QCoreApplication::translate(
                "tolvera-lookup", "--curve names the output; give the curves a file of their own"));
        written.push_back(*options.Curve);
    }
    // For "-" the descriptor itself is asked, so that "--csv - -o a.csv < a.csv" can be caught
    // too.
    const FileIdentity input =
        *options.Csv == "-" ? IdentityOf(STDIN_FILENO) : IdentityOf(*options.Csv);
    const FileIdentity tableFile =
        table ? IdentityOf(table->FullPath().toStdString()) : FileIdentity{};
    for (const std::string& path : written) {
        const FileIdentity target = IdentityOf(path);
        if (target == input)
            return Usage(QCoreApplication::translate("tolvera-lookup",
                                                     "the output would overwrite the input"));
        if (target == tableFile)
            return Usage(QCoreApplication::translate("tolvera-lookup",
                                                     "the output %1 would overwrite the table %2")
                             .arg(PathText(path), table->FullPath()));
    }
    return std::nullopt;
}

// Opens nothing yet: the file is created or emptied when the returned function is called. That
// function holds references, so path and output must outlive it.
Sites::OutputOpener Opener(const std::optional<std::string>& path, int& output) {
    return [&path, &output](std::string& error) {
        output = path ? ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                      : STDOUT_FILENO;
        if (output < 0)
            error = std::strerror(errno);
        return output;
    };
}

bool CloseOutput(int output, bool sync, std::string& error) {
    if (output < 0 || output == STDOUT_FILENO)
        return true;
    // EINVAL comes from a target that cannot be synced, such as a pipe, and counts as done. The
    // descriptor is closed even after a failed sync, and the first error is the one reported.
    bool ok = !sync || ::fsync(output) == 0 || errno == EINVAL;
    if (!ok)
        error = std::strerror(errno);
    if (::close(output) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

int CreateBeside(const std::string& target, std::string& name, std::string& error) {
    // In the target's own directory, so that a rename can replace the target in one step.
    // mkostemps fills in the X's within name; its 5 is the length of ".part".
    name = target + "-XXXXXX.part";
    const int fd = ::mkostemps(name.data(), 5, O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // mkostemps makes the file 0600. The mask can be read only by setting it, so it is put
    // straight back; with 022 the file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

// Standard input gives no bytes: reading them here would take them from the list.
std::string ListStartBytes(const std::string& path) {
    return path == "-" ? std::string() : Sites::FileStartBytes(path);
}

bool WorkbookOut(const Options& options) {
    return options.Output &&
           QFileInfo(PathText(*options.Output)).suffix().toLower() == QStringLiteral("xlsx");
}

QString TablePath(const TolveraUnit::TMeshTable* table) {
    return table ? table->FullPath() : QString();
}

QString OutputName(const std::optional<std::string>& path) {
    return path ? PathText(*path) : QCoreApplication::translate("tolvera-lookup", "the output");
}
