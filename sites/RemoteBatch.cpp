#include "sites/RemoteBatch.h"

#include "hazard/HttpClient.h"
#include "sites/ListStart.h"
#include "sites/OutputColumns.h"
#include "sites/OutputSink.h"
#include "sites/PoliteAsk.h"
#include "sites/RemoteQuery.h"
#include "sites/RowReader.h"
#include "sites/RowWriter.h"
#include "sites/ServiceValues.h"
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

// A reply is at most this long: the service's mesh information is a few kilobytes, and a longer
// reply ends the transfer as a failure of that request rather than filling memory.
constexpr std::size_t MaxReplyBytes = std::size_t(1) << 20;

// The answer to one request of a row.
// What a request fills, for its notes: its columns ("jshis_v4, jshis_v4_avs"), or the curve
// ("hazard curve Y2024/AVR/TTL_MTTL/T30").
QString RequestName(const ServiceRequest& request) {
    if (request.Asks == ServiceRequest::Interface::HazardCurve) {
        const Hazard::CurveRequest& curve = request.Curve;
        return QCoreApplication::translate("tolvera-lookup", "hazard curve %1")
            .arg(QString::fromStdString(curve.Version + "/" + curve.Case + "/" + curve.EqCode +
                                        "/" + curve.Period));
    }
    QString names;
    for (const std::string& name : request.Columns)
        names +=
            (names.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(name);
    return names;
}

struct ServiceValue {
    std::vector<std::string> Texts; // one per column of the request; none when not given
    QString Error;                  // set when the service did not give the values: "jshis_v2: ..."
    bool NotFound = false;          // 404: the service holds no data at the position
    ServiceCell Cell = {};          // the cell a GeoJSON reply outlined
};

// What an earlier run's row gives a resumed one: the service's values and what the earlier run
// said of them. The local columns are computed afresh (the table may have changed).
struct EarlierAnswer {
    std::vector<std::string> Texts; // the service's columns, unquoted
    QString Note;                   // the earlier error column: the service's "no data" notes
};

// The rows of an earlier output whose service values can stand for the input row at the same
// place: the same header, the same input fields, a line end, and a status of ok or no_data (the
// service answered every request).
std::vector<std::optional<EarlierAnswer>> Reusable(RowReader& previous, const CsvFormat& format,
                                                   std::size_t lead, std::string_view header,
                                                   const std::vector<SiteRow>& rows,
                                                   RowWriter& writer, std::size_t columns,
                                                   std::size_t serviceColumns, bool& ignored) {
    std::vector<std::optional<EarlierAnswer>> reuse(rows.size());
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
        if (!same || !rows[k].LookedUp())
            continue;
        const std::string status = Unquoted(fields[columns - 2]);
        if (status != StatusText(RowStatus::Ok) && status != StatusText(RowStatus::NoData))
            continue;
        EarlierAnswer& answer = reuse[k].emplace();
        const std::size_t first = columns - 2 - serviceColumns;
        for (std::size_t c = first; c < columns - 2; ++c)
            answer.Texts.push_back(writer.Codec().Decode(Unquoted(fields[c])).toStdString());
        answer.Note = writer.Codec().Decode(Unquoted(fields[columns - 1]));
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
        // Settings outside the range are pulled in: 0 jobs gives one worker, 10 gives four.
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
        // The condition is tested again at each wake-up, since the notification may belong to
        // another row.
        return FDone.wait_for(lock, wait, [&] { return FPending[k] == 0; });
    }

    const ServiceValue& Value(std::size_t k, std::size_t r) const {
        return FValues[k * FRequests.size() + r];
    }
    // Forgets row k's values once it is written: the run's memory stays flat in its rows.
    void Release(std::size_t k) {
        std::lock_guard lock(FMutex);
        for (std::size_t r = 0; r < FRequests.size(); ++r)
            FValues[k * FRequests.size() + r] = ServiceValue{};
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
            client->Settings().maxBodyBytes = MaxReplyBytes;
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
        const QString column = RequestName(request) + QStringLiteral(": ");
        ServiceAnswer answer;
        QString error;
        if (!FAsker.Ask(
                [&] {
                    return AskService(client, FSettings.BaseUrl, request, row.Position.Lat,
                                      row.Position.Lon);
                },
                answer, error))
            return {{}, column + error};
        if (answer.Result == ServiceAnswer::Kind::NotFound)
            return {{}, {}, true};
        return {std::move(answer.Texts), {}, false, std::move(answer.Cell)};
    }

    // The value is stored before the count drops, both under the mutex, so a writer that sees 0
    // also sees all values of the row. With 3 requests the count goes 3, 2, 1, 0 and only the last
    // step notifies. Failed values count too: an answered row is one with nothing outstanding.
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

// One row's service values as they are written: each checked for what its column holds
// (ServiceValues.h), with what the service said or failed to say. Unanswered when a value was
// not given; no data when the service holds none for the position.
struct RowValues {
    std::vector<std::string> Texts;
    QString Message;
    bool Unanswered = false;
    bool NotFound = false;

    void Note(const QString& text) {
        Message += (Message.isEmpty() ? QString() : QStringLiteral("; ")) + text;
    }
};

// Checks the texts of one request's columns (`count` of them at `texts`) into values.Texts from
// `first` on.
void TakeTexts(const ServiceRequest& request, const std::string* texts, std::size_t count,
               std::size_t first, RowValues& values) {
    for (std::size_t c = 0; c < request.Columns.size() && c < count; ++c) {
        QString fault;
        const std::string& column = request.Columns[c];
        if (std::optional<std::string> value =
                CheckServiceValue(KindOfColumn(column), texts[c], fault)) {
            values.Texts[first + c] = std::move(*value);
            continue;
        }
        values.Unanswered = true;
        values.Note(QStringLiteral("%1: %2").arg(QString::fromStdString(column), fault));
    }
}

// The cell a row's values describe: the newest ground model's (the requests go by version, oldest
// first: an older model's grid may be another), else the hazard model's.
const ServiceCell* RowCell(const RemoteRun& run, std::size_t k,
                           const std::vector<ServiceRequest>& requests) {
    const ServiceCell* ground = nullptr;
    const ServiceCell* hazard = nullptr;
    for (std::size_t r = 0; r < requests.size(); ++r) {
        if (requests[r].Asks == ServiceRequest::Interface::ModelGeoJson)
            ground = &run.Value(k, r).Cell;
        else if (requests[r].Asks == ServiceRequest::Interface::HazardGeoJson)
            hazard = &run.Value(k, r).Cell;
    }
    if (ground && !ground->Ring.empty())
        return ground;
    return hazard && !hazard->Ring.empty() ? hazard : nullptr;
}

QString NotFoundNote(const ServiceRequest& request) {
    return QCoreApplication::translate("tolvera-lookup",
                                       "%1: the service has no data at this position (404)")
        .arg(RequestName(request));
}

} // namespace

void RunWholeList(RowReader& reader, const ListStart& start, int previous,
                  const OutputOpener& openOutput, TolveraUnit::TMeshTable* table,
                  const BatchOptions& options, const RemoteSettings& settings,
                  RemoteOutcome& outcome) {
    if (!reader.ReadAll()) {
        outcome.Fail(reader.TooLong() ? BatchEnd::RowTooLong : BatchEnd::ReadFailed,
                     reader.Failure());
        return;
    }
    const Layout& layout = start.ListLayout;
    const CsvFormat& format = reader.Format();
    std::vector<SiteRow> rows;
    for (const RowSpan& span : start.Rows)
        rows.emplace_back().Text = reader.Text(span);
    for (RowSpan span; reader.Next(span);)
        rows.emplace_back().Text = reader.Text(span);
    if (reader.TooLong()) {
        outcome.Fail(BatchEnd::RowTooLong, reader.Failure());
        return;
    }
    std::string openError;
    const int output = openOutput(openError);
    if (output < 0) {
        outcome.Fail(BatchEnd::WriteFailed, openError);
        return;
    }
    RowLocator(layout, format).Locate(rows.data(), rows.size());
    PlaceResults places;
    const bool placed = NeedsPlaces(layout, options.Places);
    if (placed)
        ResolvePlaces(layout, format, options.Places, rows.data(), rows.size(), places);
    // The places' columns come first among the remote ones.
    ServiceChoice asked = settings.Asked;
    asked.PlaceColumns = PlaceColumns(layout, options.Places);
    const std::size_t placeColumns = asked.PlaceColumns.size();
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
    writer.Header(out, lead, start.Header ? reader.Text(*start.Header) : std::string_view(), asked);
    const std::string& header = writer.HeaderLine();
    const std::size_t columns = layout.Columns + AppendedColumns(asked).size();
    const std::size_t serviceColumns = AppendedColumns(asked).size() - LocalColumnCount - 2;
    const std::vector<ServiceRequest> requests = ServiceRequests(settings.Asked);
    RowReader earlier(previous);
    std::vector<std::optional<EarlierAnswer>> reuse(rows.size());
    if (previous >= 0)
        reuse = Reusable(earlier, outcome.Written, lead.size(), header, rows, writer, columns,
                         serviceColumns, outcome.PreviousIgnored);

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
    std::size_t found = 0;    // requests that gave values
    std::size_t notFound = 0; // requests answered 404
    std::size_t cut = 0;      // rows beyond the end of a table cut during the run
    RowValues values;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (ask[k] && !run.WaitFor(k, std::chrono::milliseconds(0))) {
            // What is finished is on disk before waiting: an interruption keeps it.
            sink.Flush();
            while (!run.WaitFor(k, std::chrono::milliseconds(200)))
                progress(false);
        }
        values = RowValues{};
        values.Texts.resize(serviceColumns);
        if (rows[k].Fault == RowFault::Blank) {
            writer.Row(out, rows[k], values.Texts, RowStatus::Ok, QString());
            continue;
        }
        ++outcome.Rows;
        RowStatus status = LocalStatus(rows[k]);
        if (status == RowStatus::Error)
            values.Message = RowMessage(rows[k], layout, format.Delimiter, writer.InputCodec());
        if (placed) {
            std::copy(places.Texts[k].begin(), places.Texts[k].end(), values.Texts.begin());
            if (rows[k].Fault == RowFault::Place)
                values.Message = places.Errors[k];
            values.Unanswered = places.Unanswered[k];
        }
        if (reuse[k]) {
            // The earlier run's answers, checked again as if they had just come.
            ++outcome.Reused;
            std::size_t first = placeColumns;
            for (const ServiceRequest& request : requests) {
                TakeTexts(request, reuse[k]->Texts.data() + first, request.Columns.size(), first,
                          values);
                first += request.Columns.size();
            }
            if (!reuse[k]->Note.isEmpty()) {
                values.NotFound = true;
                values.Note(reuse[k]->Note);
            }
        } else if (ask[k]) {
            std::size_t first = placeColumns;
            for (std::size_t r = 0; r < requests.size(); ++r) {
                const ServiceValue& value = run.Value(k, r);
                if (requests[r].Asks == ServiceRequest::Interface::HazardCurve) {
                    // Its own file, not the row's columns or status.
                    if (settings.Curve)
                        settings.Curve(k, requests[r].Curve, value.Texts,
                                       value.NotFound ? NotFoundNote(requests[r]) : value.Error);
                    continue;
                }
                if (value.NotFound) {
                    ++notFound;
                    values.NotFound = true;
                    values.Note(NotFoundNote(requests[r]));
                } else if (!value.Error.isEmpty()) {
                    values.Unanswered = true;
                    values.Note(value.Error);
                } else {
                    ++found;
                    TakeTexts(requests[r], value.Texts.data(), value.Texts.size(), first, values);
                }
                first += requests[r].Columns.size();
            }
            if (settings.Cell) {
                const ServiceCell* cell = RowCell(run, k, requests);
                settings.Cell(k, cell ? *cell : ServiceCell{});
            }
            run.Release(k);
        }
        if (status != RowStatus::Error || values.Unanswered) {
            if (values.Unanswered)
                status = RowStatus::Unanswered;
            else if (values.NotFound)
                status = RowStatus::NoData;
        }
        cut += rows[k].Site.Status == Mesh::SiteStatus::TableCut;
        writer.Row(out, rows[k], values.Texts, status, values.Message);
        if (settings.Row)
            settings.Row(k, rows[k], status, values.Texts, values.Message);
        outcome.Unanswered += status == RowStatus::Unanswered;
        outcome.Failed += status == RowStatus::Error;
        // An address the search did not answer has no code: not looked up, though unanswered.
        outcome.LookedUp += status != RowStatus::Error && rows[k].LookedUp();
        sink.FlushIfFull();
        if (Clock::now() - shown >= std::chrono::milliseconds(200))
            progress(false);
    }
    run.Join();
    sink.Flush();
    progress(true);
    outcome.Requests = run.RequestsStarted() + places.Requests;
    outcome.StopReason = places.StopReason.isEmpty() ? run.StopReason() : places.StopReason;
    outcome.Unwritable = writer.Codec().Unwritable();
    if (sink.Failed())
        outcome.Fail(BatchEnd::WriteFailed, sink.SystemError());
    if (cut > 0)
        outcome.Fail(BatchEnd::TableCut, TableCutRunMessage(cut));
    if (notFound > 0 && found == 0)
        outcome.Fail(BatchEnd::NothingFound,
                     QCoreApplication::translate(
                         "tolvera-lookup",
                         "the service answered \"not found\" (404) to every one of the %1 "
                         "requests: is the service's address right (%2)? No position of the list "
                         "got a value.")
                         .arg(notFound)
                         .arg(QString::fromStdString(settings.BaseUrl)));
}

RemoteOutcome RunRemoteBatch(int input, int previous, const OutputOpener& openOutput,
                             TolveraUnit::TMeshTable* table, const BatchOptions& options,
                             const RemoteSettings& settings) {
    return RunGuarded<RemoteOutcome>([&](RemoteOutcome& outcome) {
        RowReader reader(input);
        ListStart start;
        if (!reader.ReadAll())
            outcome.Fail(reader.TooLong() ? BatchEnd::RowTooLong : BatchEnd::ReadFailed,
                         reader.Failure());
        else if (StartList(reader, options, start, outcome))
            RunWholeList(reader, start, previous, openOutput, table, options, settings, outcome);
    });
}

} // namespace Sites
