/*
 * Runs a CSV batch of positions through the local lookup, asks a web service for one value per
 * line and model version, and writes the joined rows in input order. RunRemoteBatch parses the
 * input, decides which lines of an earlier output can stand, fills in the local results, and only
 * then starts the TRemoteRun workers, which read those rows without a lock. The workers take value
 * slots from a shared list, space their request starts through one TPacer and store results under
 * a mutex. The calling thread alone writes the output, waiting in turn for each line that was
 * asked.
 */
#include "tools/lookup/RemoteBatch.h"

#include "hazard/HttpClient.h"
#include "tools/lookup/CsvFields.h"
#include "tools/lookup/CsvText.h"
#include "tools/lookup/LookupRow.h"
#include "tools/lookup/Progress.h"
#include "tools/lookup/RemoteQuery.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace Lookup {

namespace {

using Clock = std::chrono::steady_clock;

// Messages of values the service did not give start with the column's name, so that a resumed
// run can tell them from the window's own messages, which never do.
constexpr std::string_view UnansweredMark = "jshis_v";

// One non-empty data line. The fields are kept beside the row because the output echoes them and
// Reusable compares that echo with the earlier output.
struct TLine {
    TRow Row;
    std::array<TField, 2> Fields{};
};

struct TValue {
    std::string Text;
    std::string Error; // set when the service did not give the value
};

// Input lines as the local batch reads them: CR LF or LF, a byte order mark, one header line,
// empty lines skipped, "latitude,longitude" per line.
std::vector<TLine> ReadLines(std::string_view input, std::optional<std::array<TField, 2>>& names) {
    std::vector<TLine> lines;
    bool first = true;
    while (!input.empty()) {
        const std::size_t stop = input.find('\n');
        // The last line counts even without a line break: stop is then npos, substr takes all that
        // remains, and input becomes empty, which ends the loop.
        std::string_view line = input.substr(0, stop);
        input.remove_prefix(stop == std::string_view::npos ? input.size() : stop + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only the very first physical line may carry the byte order mark or the column names,
        // even if it is empty; names that follow a blank line are read as data.
        if (first) {
            first = false;
            if (line.size() >= 3 && std::memcmp(line.data(), "\xEF\xBB\xBF", 3) == 0)
                line.remove_prefix(3);
            if (!line.empty() && NamesColumns(line)) {
                std::array<TField, 2> fields{};
                // A heading with another number of fields is still skipped, but names stays unset
                // and Header uses its default names.
                if (SplitFields(line, fields) == 2)
                    names = fields;
                continue;
            }
        }
        if (line.empty())
            continue;
        TLine& entry = lines.emplace_back();
        const std::size_t count = SplitFields(line, entry.Fields);
        entry.Row.LatText = entry.Fields[0].Value;
        entry.Row.LonText = entry.Fields[1].Value;
        // The line is kept so that it still gets an output row. TLookup leaves rows with an error
        // alone, so Read stays false and the service is not asked about it.
        if (count != 2)
            entry.Row.AddError("expected 2 fields (latitude,longitude), found " +
                               std::to_string(count));
    }
    return lines;
}

// The result is both the first output line and what Reusable compares with the earlier output, so
// other input headings or other versions rule out reuse of the whole earlier output.
std::string Header(const std::optional<std::array<TField, 2>>& names,
                   const std::vector<int>& versions) {
    std::string header;
    if (names) {
        AppendEcho(header, (*names)[0]);
        header += ',';
        AppendEcho(header, (*names)[1]);
    } else {
        header = "latitude,longitude";
    }
    header += ",tokyo_lat,tokyo_lon,mesh_code,factor,";
    header += RemoteColumns(versions);
    header += ",error";
    return header;
}

// The lines of an earlier output that can stand for the input line at the same place: the same
// columns, the same position texts, every line break present, nothing the service still owes.
std::vector<std::optional<std::string_view>> Reusable(std::string_view previous,
                                                      const std::string& header,
                                                      const std::vector<TLine>& lines,
                                                      bool& ignored) {
    // The entries are views into previous, so its text must stay alive until the rows are written.
    // An empty entry means the line is worked out afresh.
    std::vector<std::optional<std::string_view>> reuse(lines.size());
    const std::size_t columns = SplitAllFields(header).size();
    bool first = true;
    std::size_t index = 0;
    std::string echo;
    while (index < lines.size()) {
        const std::size_t stop = previous.find('\n');
        if (stop == std::string_view::npos)
            break; // a line cut short by the interruption
        std::string_view line = previous.substr(0, stop);
        previous.remove_prefix(stop + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            first = false;
            if (line != header) {
                ignored = true;
                break;
            }
            continue;
        }
        if (line.empty())
            continue;
        const std::size_t k = index++;
        const std::vector<TField> fields = SplitAllFields(line);
        if (fields.size() != columns)
            continue;
        // The earlier run wrote these fields through AppendEcho, so the input field is put through
        // it again and compared with the raw text, quoting included.
        bool same = true;
        for (std::size_t f = 0; f < 2 && same; ++f) {
            echo.clear();
            AppendEcho(echo, lines[k].Fields[f]);
            same = echo == fields[f].Raw;
        }
        if (!same)
            continue;
        // RunRemoteBatch joins messages with "; ", so a service message either opens the field or
        // follows that separator. One such message rejects the whole line, and all its versions
        // are asked again.
        const std::string error = Unquoted(fields.back());
        if (error.starts_with(UnansweredMark) ||
            error.find(std::string("; ").append(UnansweredMark)) != std::string::npos)
            continue;
        reuse[k] = line;
    }
    return reuse;
}

void AppendNumber(std::string& out, float value) {
    char text[32];
    out.append(text, NumberText(value, text));
}

// Starts of requests at least the gap apart, over every connection. The gap is measured from
// when the previous request really started, not from when it was due: a thread that woke late
// does not shorten the next gap. One thread waits at a time; the others queue on the lock.
class TPacer {
public:
    explicit TPacer(std::chrono::milliseconds gap) : FGap(gap) {}
    void Wait() {
        // The lock stays held during the sleep, so the next caller sees the FNext set by this one.
        // FNext begins at the clock's epoch, so the first call does not wait. With a gap of 100
        // ms, a request due at 100 that really starts at 130 puts the next at 230 or later.
        std::lock_guard lock(FMutex);
        std::this_thread::sleep_until(FNext);
        FNext = Clock::now() + FGap;
    }

private:
    std::chrono::milliseconds FGap;
    std::mutex FMutex;
    Clock::time_point FNext{};
};

class TRemoteRun {
public:
    TRemoteRun(std::vector<TLine>& lines, const std::vector<bool>& ask,
               const TRemoteSettings& settings)
        : FLines(lines), FSettings(settings), FPacer(settings.Gap),
          FValues(lines.size() * settings.Versions.size()), FPending(lines.size()) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!ask[k])
                continue;
            // Lines that are not asked keep a count of zero and get no tasks.
            FPending[k] = settings.Versions.size();
            for (std::size_t v = 0; v < settings.Versions.size(); ++v)
                FTasks.push_back(k * settings.Versions.size() + v);
        }
    }

    void Start() {
        // Settings outside the range are pulled in: 0 jobs become 1, and 9 become 4.
        const int jobs = std::clamp(FSettings.Jobs, 1, 4);
        for (int j = 0; j < jobs; ++j)
            FWorkers.emplace_back([this] { Work(); });
    }

    // Must be called before the object goes away, since destroying a thread that is still joinable
    // ends the program.
    void Join() {
        for (std::thread& worker : FWorkers)
            worker.join();
    }

    // Waits at most `wait` for line k; true when all its values are in.
    bool WaitFor(std::size_t k, std::chrono::milliseconds wait) {
        std::unique_lock lock(FMutex);
        return FDone.wait_for(lock, wait, [&] { return FPending[k] == 0; });
    }

    // Takes no lock, so call it for an asked line only after WaitFor(k) has returned true: by then
    // the line's slots have their final values, and the mutex has made them visible to this
    // thread.
    const TValue& Value(std::size_t k, std::size_t v) const {
        return FValues[k * FSettings.Versions.size() + v];
    }
    // Counts asked lines whose values are all settled, including those that ended in an error.
    std::size_t LinesAnswered() const {
        std::lock_guard lock(FMutex);
        return FLinesAnswered;
    }
    std::size_t Requests() const { return FRequests.load(); }

private:
    void Work() {
        std::unique_ptr<Hazard::HttpClient> client;
        try {
            client = std::make_unique<Hazard::HttpClient>();
        } catch (...) {
            // Without a client every value this worker takes is a failure.
        }
        while (true) {
            // The atomic increment gives each task to exactly one worker. The counter runs past
            // the end as the workers leave, one extra step for each.
            const std::size_t t = FNextTask.fetch_add(1);
            if (t >= FTasks.size())
                return;
            const std::size_t slot = FTasks[t];
            TValue value = client ? Ask(*client, slot) : TValue{{}, "no HTTP client"};
            Finish(slot, std::move(value));
        }
    }

    bool Stopped() const { return FSettings.Stop && FSettings.Stop->load(); }

    TValue Ask(Hazard::HttpClient& client, std::size_t slot) {
        const std::size_t versions = FSettings.Versions.size();
        const TRow& row = FLines[slot / versions].Row;
        const int version = FSettings.Versions[slot % versions];
        const std::string column = "jshis_v" + std::to_string(version);
        const int tries = std::max(FSettings.Tries, 1);
        std::chrono::milliseconds backoff = FSettings.Backoff;
        for (int attempt = 1;; ++attempt) {
            // After a stop the remaining tasks still pass through here and get an error at once.
            // Each must reach Finish, or its line's count would not fall to zero and the writer
            // would wait forever. The message starts with the column name, which is how Reusable
            // recognises it.
            if (Stopped())
                return {{}, column + ": not asked, the run was stopped"};
            FPacer.Wait();
            ++FRequests;
            TRemoteAnswer answer =
                AskService(client, FSettings.BaseUrl, version, row.Position.Lat, row.Position.Lon);
            switch (answer.Result) {
            case TRemoteAnswer::Kind::Value:
                return {std::move(answer.Text), {}};
            case TRemoteAnswer::Kind::NotAsked:
            case TRemoteAnswer::Kind::NotFound:
                // The column stays blank without an error, so the line counts as answered and a
                // later run can reuse it.
                return {};
            case TRemoteAnswer::Kind::Failed:
                return {{}, column + ": " + answer.Text};
            case TRemoteAnswer::Kind::Retry:
                if (attempt >= tries)
                    return {{},
                            column + ": no answer after " + std::to_string(attempt) +
                                (attempt == 1 ? " try: " : " tries: ") + answer.Text};
                // Only this worker sleeps; the pacer's lock is free, so others go on. With the
                // default settings the waits are 500, 1000 and 2000 ms before the second, third
                // and fourth try.
                std::this_thread::sleep_for(backoff);
                backoff *= 2;
                break;
            }
        }
    }

    void Finish(std::size_t slot, TValue value) {
        const std::size_t k = slot / FSettings.Versions.size();
        std::lock_guard lock(FMutex);
        FValues[slot] = std::move(value);
        // The writer waits for whole lines, so it is woken only when a line's last value arrives,
        // whichever version that is.
        if (--FPending[k] == 0) {
            ++FLinesAnswered;
            FDone.notify_all();
        }
    }

    std::vector<TLine>& FLines;
    const TRemoteSettings& FSettings;
    TPacer FPacer;
    std::vector<TValue> FValues;
    std::vector<std::size_t> FPending;
    std::vector<std::size_t> FTasks; // value slots to ask, in input order
    std::atomic<std::size_t> FNextTask{0};
    std::atomic<std::size_t> FRequests{0};
    std::size_t FLinesAnswered = 0;
    mutable std::mutex FMutex;
    std::condition_variable FDone;
    std::vector<std::thread> FWorkers;
};

class TWriter {
public:
    explicit TWriter(int fd, TRemoteOutcome& outcome) : FFd(fd), FOutcome(outcome) {}
    std::string& Buffer() { return FBuffer; }
    // One write may take only part of the buffer, so the loop continues from done. After a failure
    // nothing more is written, yet the buffer is still emptied so that it does not grow for the
    // rest of the run.
    bool Flush() {
        std::size_t done = 0;
        while (done < FBuffer.size() && !FOutcome.WriteFailed) {
            const ssize_t n = ::write(FFd, FBuffer.data() + done, FBuffer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                FOutcome.WriteFailed = true;
                FOutcome.SystemError = std::strerror(errno);
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        FBuffer.clear();
        return !FOutcome.WriteFailed;
    }

private:
    int FFd;
    TRemoteOutcome& FOutcome;
    std::string FBuffer;
};

void ShowProgress(std::size_t done, std::size_t total, std::size_t doneThisRun,
                  Clock::time_point began, bool last) {
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    // The carriage return draws over the previous progress text and the escape sequence erases
    // what is left of a longer one. Only the last call ends the line.
    const std::string text =
        "\r" + FormatProgress(done, total, doneThisRun, seconds) + "\x1b[K" + (last ? "\n" : "");
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

} // namespace

std::string RemoteColumns(const std::vector<int>& versions) {
    std::string columns;
    for (const int version : versions) {
        if (!columns.empty())
            columns += ',';
        columns += "jshis_v" + std::to_string(version);
    }
    return columns;
}

TRemoteOutcome RunRemoteBatch(std::string_view input, std::string_view previous, int output,
                              TolveraUnit::TMeshTable* table, const TRemoteSettings& settings) {
    TRemoteOutcome outcome;
    std::optional<std::array<TField, 2>> names;
    std::vector<TLine> lines = ReadLines(input, names);
    const std::string header = Header(names, settings.Versions);
    const auto reuse = Reusable(previous, header, lines, outcome.PreviousIgnored);

    // TLookup needs the rows side by side in one array, while TLine keeps fields between them, so
    // they are copied out and back. This must be finished before run.Start(), because the workers
    // read the positions.
    std::vector<TRow> rows(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        rows[k] = lines[k].Row;
    TLookup(table).Run(rows.data(), rows.size());
    std::vector<bool> ask(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k].Row = rows[k];
        ask[k] = !reuse[k] && rows[k].Read && !settings.Versions.empty();
    }
    rows.clear();

    TRemoteRun run(lines, ask, settings);
    run.Start();

    TWriter writer(output, outcome);
    std::string& out = writer.Buffer();
    out = header;
    out += '\n';
    const Clock::time_point began = Clock::now();
    Clock::time_point shown = began;
    // Lines that need no request count as done from the start, but are left out of the rate: with
    // 1000 lines and 400 reused, progress starts at 400/1000.
    const std::size_t skipped = static_cast<std::size_t>(std::count(ask.begin(), ask.end(), false));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (ask[k]) {
            // What is finished is on disk before waiting: an interruption keeps it.
            if (!run.WaitFor(k, std::chrono::milliseconds(0))) {
                writer.Flush();
                // Waiting in slices of 200 ms lets the progress line move while a slow line holds
                // up the output.
                while (!run.WaitFor(k, std::chrono::milliseconds(200))) {
                    if (settings.Progress) {
                        ShowProgress(skipped + run.LinesAnswered(), lines.size(),
                                     run.LinesAnswered(), began, false);
                        shown = Clock::now();
                    }
                }
            }
        }
        ++outcome.Rows;
        if (reuse[k]) {
            ++outcome.Reused;
            out += *reuse[k];
            out += '\n';
            // A reused line can still hold a local message, such as one for an unreadable
            // position, so its last field decides whether it counts as an error.
            const std::vector<TField> fields = SplitAllFields(*reuse[k]);
            if (!fields.back().Value.empty())
                ++outcome.Errors;
        } else {
            const TLine& line = lines[k];
            const TRow& row = line.Row;
            AppendEcho(out, line.Fields[0]);
            out += ',';
            AppendEcho(out, line.Fields[1]);
            out += ',';
            if (row.Read) {
                AppendNumber(out, row.Tokyo.Lat);
                out += ',';
                AppendNumber(out, row.Tokyo.Lon);
            } else {
                // This comma parts the two empty position columns, so the row has as many fields
                // as one that was read.
                out += ',';
            }
            out += ',';
            if (row.HasCode)
                out.append(row.Code, sizeof row.Code);
            out += ',';
            if (row.HasFactor)
                out.append(row.Factor, static_cast<std::size_t>(row.FactorLength));
            std::string error = row.Error;
            bool unanswered = false;
            for (std::size_t v = 0; v < settings.Versions.size(); ++v) {
                out += ',';
                // The comma is already written, so a line that was not asked still has an empty
                // field for each version.
                if (!ask[k])
                    continue;
                const TValue& value = run.Value(k, v);
                AppendField(out, value.Text);
                // Service messages follow the row's own message, in version order, and the line
                // counts once as unanswered however many values failed.
                if (!value.Error.empty()) {
                    unanswered = true;
                    if (!error.empty())
                        error += "; ";
                    error += value.Error;
                }
            }
            out += ',';
            AppendField(out, error);
            out += '\n';
            outcome.Errors += error.empty() ? 0 : 1;
            outcome.Unanswered += unanswered ? 1 : 0;
        }
        if (out.size() >= (64u << 10))
            writer.Flush();
        if (settings.Progress && Clock::now() - shown >= std::chrono::milliseconds(200)) {
            ShowProgress(skipped + run.LinesAnswered(), lines.size(), run.LinesAnswered(), began,
                         false);
            shown = Clock::now();
        }
    }
    // All asked lines have been waited for, so the workers have no tasks left and this returns
    // soon. The request count is read afterwards, when it can no longer change.
    run.Join();
    writer.Flush();
    if (settings.Progress)
        ShowProgress(lines.size(), lines.size(), run.LinesAnswered(), began, true);
    outcome.Requests = run.Requests();
    return outcome;
}

} // namespace Lookup
