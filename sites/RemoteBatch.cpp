#include "sites/RemoteBatch.h"

#include "hazard/HttpClient.h"
#include "sites/ListStart.h"
#include "sites/OutputColumns.h"
#include "sites/OutputSink.h"
#include "sites/PoliteAsk.h"
#include "sites/RemoteQuery.h"
#include "sites/RowReader.h"
#include "sites/RowWriter.h"
#include "sites/SiteRows.h"

#include <QCoreApplication>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Sites {

namespace {

using Clock = std::chrono::steady_clock;

// The answer to one request of a row.
struct ServiceValue {
    std::vector<std::string> Texts; // one per column of the request; none when not given
    QString Error;                  // set when the service did not give the values: "jshis_v2: ..."
};

// The rows of an earlier output that can stand for the input row at the same place: the same
// header, the same input fields, a line end, and a status other than "unanswered".
std::vector<std::optional<std::string_view>>
Reusable(RowReader& previous, const CsvFormat& format, std::size_t lead, std::string_view header,
         const std::vector<SiteRow>& rows, RowWriter& writer, std::size_t columns, bool& ignored) {
    std::vector<std::optional<std::string_view>> reuse(rows.size());
    QString error;
    if (!previous.ReadAll() || !previous.FindFormat({format.TextEncoding, format.Delimiter}, error))
        return reuse;
    RowSpan span;
    for (std::size_t k = 0; k < lead; ++k) // the rows above the header, as they came
        previous.Next(span);
    if (!previous.Next(span))
        return reuse;
    if (previous.Text(span) != header) {
        ignored = true;
        return reuse;
    }
    std::vector<Field> fields;
    std::string echo;
    for (std::size_t k = 0; k < rows.size() && previous.Next(span); ++k) {
        const std::string_view record = previous.Text(span);
        SplitFields(record, format.Delimiter, fields);
        echo.clear();
        writer.Echo(echo, rows[k].Text);
        echo += format.Delimiter;
        const bool same = span.LineEnd && fields.size() == columns && record.starts_with(echo);
        if (same && Unquoted(fields[columns - 2]) != StatusText(RowStatus::Unanswered))
            reuse[k] = record;
    }
    return reuse;
}

class RemoteRun {
public:
    RemoteRun(const std::vector<SiteRow>& rows, const std::vector<bool>& ask,
              const std::vector<ServiceRequest>& requests, const RemoteSettings& settings)
        : FRows(rows), FRequests(requests),
          FSettings(settings), FRules{settings.Tries, settings.Backoff, settings.MaxWait,
                                      settings.Notice},
          FGate(settings.Gap, settings.Stop), FAsker(FGate, FRules),
          FValues(rows.size() * requests.size()), FPending(rows.size()) {
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (!ask[k])
                continue;
            FPending[k] = requests.size();
            for (std::size_t r = 0; r < requests.size(); ++r)
                FTasks.push_back(k * requests.size() + r);
        }
    }

    void Start() {
        const int jobs = std::clamp(FSettings.Jobs, 1, 4);
        for (int j = 0; j < jobs; ++j)
            FWorkers.emplace_back([this] { Work(); });
    }

    void Join() {
        for (std::thread& worker : FWorkers)
            worker.join();
    }

    // Waits at most `wait` for row k; true when all its values are in.
    bool WaitFor(std::size_t k, std::chrono::milliseconds wait) {
        std::unique_lock lock(FMutex);
        return FDone.wait_for(lock, wait, [&] { return FPending[k] == 0; });
    }

    const ServiceValue& Value(std::size_t k, std::size_t r) const {
        return FValues[k * FRequests.size() + r];
    }
    std::size_t RowsAnswered() const {
        std::lock_guard lock(FMutex);
        return FRowsAnswered;
    }
    std::size_t RequestsStarted() const { return FAsker.Started(); }
    QString StopReason() const { return FAsker.StopReason(); }

private:
    void Work() {
        std::unique_ptr<Hazard::HttpClient> client;
        try {
            client = std::make_unique<Hazard::HttpClient>();
        } catch (...) {
            // Without a client every value this worker takes is a failure.
        }
        while (true) {
            const std::size_t t = FNextTask.fetch_add(1);
            if (t >= FTasks.size())
                return;
            const std::size_t slot = FTasks[t];
            ServiceValue value =
                client ? Ask(*client, slot)
                       : ServiceValue{
                             {}, QCoreApplication::translate("tolvera-lookup", "no HTTP client")};
            Finish(slot, std::move(value));
        }
    }

    ServiceValue Ask(Hazard::HttpClient& client, std::size_t slot) {
        const SiteRow& row = FRows[slot / FRequests.size()];
        const ServiceRequest& request = FRequests[slot % FRequests.size()];
        QString column;
        for (const std::string& name : request.Columns)
            column += (column.isEmpty() ? QString() : QStringLiteral(", ")) +
                      QString::fromStdString(name);
        column += QStringLiteral(": ");
        ServiceAnswer answer;
        QString error;
        if (!FAsker.Ask(
                [&] {
                    return AskService(client, FSettings.BaseUrl, request, row.Position.Lat,
                                      row.Position.Lon);
                },
                answer, error))
            return {{}, column + error};
        return {std::move(answer.Texts), {}};
    }

    void Finish(std::size_t slot, ServiceValue value) {
        const std::size_t k = slot / FRequests.size();
        std::lock_guard lock(FMutex);
        FValues[slot] = std::move(value);
        if (--FPending[k] == 0) {
            ++FRowsAnswered;
            FDone.notify_all();
        }
    }

    const std::vector<SiteRow>& FRows;
    const std::vector<ServiceRequest>& FRequests;
    const RemoteSettings& FSettings;
    const RetryRules FRules;
    ServiceGate FGate;
    PoliteAsker FAsker;
    std::vector<ServiceValue> FValues;
    std::vector<std::size_t> FPending;
    std::vector<std::size_t> FTasks; // value slots to ask, in input order
    std::atomic<std::size_t> FNextTask{0};
    std::size_t FRowsAnswered = 0;
    mutable std::mutex FMutex;
    std::condition_variable FDone;
    std::vector<std::thread> FWorkers;
};

void Run(int input, int previous, const OutputOpener& openOutput, TolveraUnit::TMeshTable* table,
         const BatchOptions& options, const RemoteSettings& settings, RemoteOutcome& outcome) {
    RowReader reader(input);
    if (!reader.ReadAll()) {
        outcome.ReadFailed = true;
        outcome.SystemError = reader.SystemError();
        return;
    }
    ListStart start;
    if (!StartList(reader, options, start, outcome))
        return;
    const Layout& layout = start.ListLayout;
    const CsvFormat& format = reader.Format();
    std::vector<SiteRow> rows;
    for (const RowSpan& span : start.Rows)
        rows.emplace_back().Text = reader.Text(span);
    for (RowSpan span; reader.Next(span);)
        rows.emplace_back().Text = reader.Text(span);
    const int output = openOutput(outcome.SystemError);
    if (output < 0) {
        outcome.WriteFailed = true;
        return;
    }
    RowLocator(layout, format).Locate(rows.data(), rows.size());
    Mesh::FactorReader factors;
    if (table && !ReadFactors(*table, rows.data(), rows.size(), factors))
        outcome.TableBusy = true;

    outcome.Written = OutputFormat(format, options.Output);
    RowWriter writer(format, outcome.Written, layout);
    OutputSink sink(output);
    std::string& out = sink.Text();
    std::vector<std::string_view> lead;
    for (const RowSpan& span : start.Lead)
        lead.push_back(reader.Text(span));
    writer.Header(out, lead, start.Header ? reader.Text(*start.Header) : std::string_view(),
                  settings.Asked);
    const std::string& header = writer.HeaderLine();
    const std::size_t columns = layout.Columns + AppendedColumns(settings.Asked).size();
    const std::vector<ServiceRequest> requests = ServiceRequests(settings.Asked);
    RowReader earlier(previous);
    std::vector<std::optional<std::string_view>> reuse(rows.size());
    if (previous >= 0)
        reuse = Reusable(earlier, outcome.Written, lead.size(), header, rows, writer, columns,
                         outcome.PreviousIgnored);

    std::vector<bool> ask(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        ask[k] = !reuse[k] && rows[k].LookedUp() && !requests.empty();
    RemoteRun run(rows, ask, requests, settings);
    run.Start();

    const Clock::time_point began = Clock::now();
    Clock::time_point shown = began;
    const std::size_t skipped = static_cast<std::size_t>(std::count(ask.begin(), ask.end(), false));
    auto progress = [&](bool last) {
        if (!settings.Progress)
            return;
        const std::size_t answered = run.RowsAnswered();
        settings.Progress({last ? rows.size() : skipped + answered, rows.size(), answered,
                           std::chrono::duration<double>(Clock::now() - began).count(), last});
        shown = Clock::now();
    };
    std::vector<std::string> texts;
    std::vector<Field> fields;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (ask[k] && !run.WaitFor(k, std::chrono::milliseconds(0))) {
            // What is finished is on disk before waiting: an interruption keeps it.
            sink.Flush();
            while (!run.WaitFor(k, std::chrono::milliseconds(200)))
                progress(false);
        }
        if (rows[k].Fault == RowFault::Blank) {
            texts.assign(AppendedColumns(settings.Asked).size() - LocalColumnCount - 2,
                         std::string());
            writer.Row(out, rows[k], texts, RowStatus::Ok, QString());
            continue;
        }
        ++outcome.Rows;
        RowStatus status = LocalStatus(rows[k]);
        if (reuse[k]) {
            ++outcome.Reused;
            out += *reuse[k];
            writer.EndLine(out);
            SplitFields(*reuse[k], format.Delimiter, fields);
            const std::string text = Unquoted(fields[columns - 2]);
            status = text == StatusText(RowStatus::Error)    ? RowStatus::Error
                     : text == StatusText(RowStatus::NoData) ? RowStatus::NoData
                                                             : RowStatus::Ok;
            if (settings.Row) {
                // The earlier run's values, between the local columns and status and error.
                texts.clear();
                for (std::size_t c = layout.Columns + LocalColumnCount; c + 2 < columns; ++c)
                    texts.push_back(writer.Codec().Decode(Unquoted(fields[c])).toStdString());
                settings.Row(k, status, texts,
                             writer.Codec().Decode(Unquoted(fields[columns - 1])));
            }
        } else {
            QString message = rows[k].LookedUp() ? QString()
                                                 : RowMessage(rows[k], layout, format.Delimiter,
                                                              writer.InputCodec());
            texts.clear();
            for (std::size_t r = 0; r < requests.size(); ++r) {
                const std::size_t first = texts.size();
                texts.resize(first + requests[r].Columns.size());
                if (!ask[k])
                    continue;
                const ServiceValue& value = run.Value(k, r);
                std::copy_n(value.Texts.begin(), std::min(value.Texts.size(), texts.size() - first),
                            texts.begin() + static_cast<std::ptrdiff_t>(first));
                if (value.Error.isEmpty())
                    continue;
                status = RowStatus::Unanswered;
                message += (message.isEmpty() ? QString() : QStringLiteral("; ")) + value.Error;
            }
            writer.Row(out, rows[k], texts, status, message);
            if (settings.Row)
                settings.Row(k, status, texts, message);
        }
        outcome.Unanswered += status == RowStatus::Unanswered;
        outcome.Failed += status == RowStatus::Error;
        outcome.LookedUp += status != RowStatus::Error;
        sink.FlushIfFull();
        if (Clock::now() - shown >= std::chrono::milliseconds(200))
            progress(false);
    }
    run.Join();
    sink.Flush();
    progress(true);
    outcome.Requests = run.RequestsStarted();
    outcome.StopReason = run.StopReason();
    outcome.Unwritable = writer.Codec().Unwritable();
    if (sink.Failed()) {
        outcome.WriteFailed = true;
        outcome.SystemError = sink.SystemError();
    }
}

} // namespace

RemoteOutcome RunRemoteBatch(int input, int previous, const OutputOpener& openOutput,
                             TolveraUnit::TMeshTable* table, const BatchOptions& options,
                             const RemoteSettings& settings) {
    return RunGuarded<RemoteOutcome>([&](RemoteOutcome& outcome) {
        Run(input, previous, openOutput, table, options, settings, outcome);
    });
}

} // namespace Sites
