// The program's answers to the map page's site questions: what reaches the panel for each kind
// of reply, the percentages, the half square, and how the questions are read.

#include "site_panel/SiteReply.h"
#include "mesh/MeshCode.h"
#include "rtl/SysUtils.h"
#include "site_panel/CurveReply.h"
#include "site_panel/SiteQuery.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/HazardCurveReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace TolveraUnit;
using Hazard::SiteInfoKind;

// Feeds made-up fetch outcomes to the functions that answer the map page and compares the JSON
// they return, with no network involved. Body and Outcome build what a fetch would have delivered,
// Parse reads the answer back, and Cell and CurveText flatten a value or a curve into one string,
// so that a table can list shown texts and reasons side by side. Parse only records a failure for
// broken JSON and goes on with an empty object, so later checks in that test may fail as well. The
// last test covers the other direction, from the page's address to a query.
QJsonObject Parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return document.object();
}

// Makes the outcome of a fetch that succeeded. The text is moved, not copied again, as one case
// passes 15 MiB.
TFetchOutcome Body(std::string body) {
    TFetchOutcome outcome;
    outcome.Kind = TFetchOutcome::TKind::Body;
    outcome.Body = std::move(body);
    return outcome;
}

// Makes an outcome without a body. Status matters only for the kind Status; the others leave it at
// 0.
TFetchOutcome Outcome(TFetchOutcome::TKind kind, long status = 0) {
    TFetchOutcome o;
    o.Kind = kind;
    o.Status = status;
    return o;
}

// A reply that is no answer, and the reason the panel gives.
struct FailureCase {
    const char* name;
    TFetchOutcome outcome;
    const char16_t* reason;
};

// "text" of a shown value, "— reason" of one that is not.
QString Cell(const QJsonObject& values, const char* name) {
    // A value that is missing altogether gives "— " with no reason after it, which matches none of
    // the expected texts.
    const QJsonObject value = values.value(QLatin1String(name)).toObject();
    return value.contains(QLatin1String("text"))
               ? value.value(QLatin1String("text")).toString()
               : QStringLiteral("— ") + value.value(QLatin1String("reason")).toString();
}

TEST(SiteReply, AGoodGroundReplyGivesItsValuesAndTheServicesCell) {
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(35.6895, 139.6917);
    const QJsonObject reply = Parse(SiteInfoReply(
        SiteInfoKind::Ground,
        Body(TestSupport::MeshInfoGeoJson(
            {{"ARV", "1.23"}, {"AVS", "345.6"}, {"JCODE", "13"}, {"JNAME", "ローム台地"}}, cell)),
        35.6895f, 139.6917f));
    const QJsonObject values = reply.value(QLatin1String("values")).toObject();
    EXPECT_EQ(Cell(values, "ARV"), "1.23");
    EXPECT_EQ(Cell(values, "AVS"), "345.6");
    EXPECT_EQ(Cell(values, "JNAME"), QStringLiteral("ローム台地"));
    const QJsonArray corners = reply.value(QLatin1String("cell")).toArray();
    // The ring is closed, so the first corner comes again as the fifth. Corners are given as
    // latitude, longitude, the reverse of GeoJSON's order; index 0 is the south-west corner and
    // index 2 the north-east one.
    ASSERT_EQ(corners.size(), 5);
    EXPECT_EQ(corners[0].toArray(), (QJsonArray{cell.South, cell.West}));
    EXPECT_EQ(corners[2].toArray(), (QJsonArray{cell.North, cell.East}));
}

TEST(SiteReply, EachValueIsShownOnlyWhenItIsWhatItClaims) {
    // Both texts have exactly the greatest length allowed: "1." is two characters, so the zeros
    // fill the other MaxShownNumber - 2. One character more must be refused.
    const std::string longName(MaxLandformName, 'x');
    const std::string longNumber = "1." + std::string(MaxShownNumber - 2, '0');
    struct Case {
        const char* name;
        std::string raw;
        std::u16string shown;
    } cases[] = {
        {"ARV", "1.23", u"1.23"},
        {"ARV", " 2.5 ", u"2.5"},
        {"ARV", "-", u"— 値なし"},
        {"ARV", "", u"— 値なし"},
        {"ARV", "-1.2", u"— 値を読めません"},
        {"ARV", "1,23", u"— 値を読めません"},
        {"ARV", "1.2.3", u"— 値を読めません"},
        {"ARV", "NaN", u"— 値を読めません"},
        {"ARV", "1e3", u"— 値を読めません"},
        {"AVS", "400", u"400"},
        {"AVS", "４００", u"— 値を読めません"},
        {"JNAME", "砂州・砂礫州", u"砂州・砂礫州"},
        {"JNAME", "-", u"— 値なし"},
        {"JNAME", "台\u0007地", u"— 値を読めません"},
        // Controls that turn text around are taken out; nothing else of the name changes.
        {"JNAME", "\u202e地台\u202c", u"地台"},
        {"JNAME", "砂\u2066州\u2069\u200f\u061c", u"砂州"},
        {"JNAME", "\u202e\u202d", u"— 値なし"},
        // As long as a value may be, and one character more.
        {"JNAME", longName, std::u16string(longName.begin(), longName.end())},
        {"JNAME", longName + "x", u"— 値が長すぎます"},
        {"JNAME", std::string(15 * 1024 * 1024, 'x'), u"— 値が長すぎます"},
        {"ARV", longNumber, std::u16string(longNumber.begin(), longNumber.end())},
        {"ARV", longNumber + "1", u"— 値が長すぎます"},
        {"AVS", "3" + std::string(1024 * 1024, '0'), u"— 値が長すぎます"},
    };
    for (const Case& c : cases) {
        // The position lies in the middle of the cell and stays the same, so only the value
        // changes from case to case.
        const QJsonObject reply = Parse(SiteInfoReply(
            SiteInfoKind::Ground,
            Body(TestSupport::MeshInfoGeoJson({{c.name, c.raw}}, {35, 139, 35.01, 139.01})),
            35.005f, 139.005f));
        const QJsonObject values = reply.value(QLatin1String("values")).toObject();
        // The message shows at most 40 bytes of the value, because some are a megabyte or more
        // long.
        EXPECT_EQ(Cell(values, c.name), QString::fromStdU16String(c.shown))
            << c.name << " " << c.raw.substr(0, 40);
    }
    // A value the reply does not hold at all.
    const QJsonObject reply = Parse(SiteInfoReply(
        SiteInfoKind::Ground,
        Body(TestSupport::MeshInfoGeoJson({{"ARV", "1.1"}}, {35, 139, 35.01, 139.01})), 35.005f,
        139.005f));
    // A name absent from the reply has its own reason, unlike one that is present but holds "-".
    EXPECT_EQ(Cell(reply.value(QLatin1String("values")).toObject(), "AVS"),
              QStringLiteral("— 応答にありません"));
}

TEST(SiteReply, TheFourProbabilitiesAsPercentages) {
    const QJsonObject reply =
        Parse(SiteInfoReply(SiteInfoKind::Hazard,
                            Body(TestSupport::MeshInfoGeoJson({{"T30_I45_PS", "0.99999"},
                                                               {"T30_I50_PS", "0.8234"},
                                                               {"T30_I55_PS", "0.0515"},
                                                               {"T30_I60_PS", "-"}},
                                                              {35, 139, 35.01, 139.01})),
                            35.005f, 139.005f));
    const QJsonObject values = reply.value(QLatin1String("values")).toObject();
    // Exactly four values, the one without a number included: it keeps its place and shows a
    // reason.
    EXPECT_EQ(values.size(), 4);
    EXPECT_EQ(Cell(values, "T30_I45_PS"), QStringLiteral("99.9%超"));
    EXPECT_EQ(Cell(values, "T30_I50_PS"), "82.3%");
    EXPECT_EQ(Cell(values, "T30_I55_PS"), "5.2%");
    EXPECT_EQ(Cell(values, "T30_I60_PS"), QStringLiteral("— 値なし"));
}

TEST(SiteReply, PercentagesAreRoundedOnTheDecimalDigits) {
    // One decimal is kept and halves go up: 0.0515 is 5.15% and gives 5.2%, while 0.0514999 gives
    // 5.1%. The ends are special. 0.00049 is not zero, so it is "under 0.1%" and not 0.0%; 0.9995
    // would round to 100.0% but is below 1, so it is "over 99.9%". Only exact values give 0.0% and
    // 100.0%. The range is judged after the exponent: "10e-1" is 1 and passes, "1e1" is 10 and
    // does not.
    struct Case {
        const char* text;
        const char16_t* percent; // nullptr: not a probability
    } cases[] = {
        {"0", u"0.0%"},
        {"0.000", u"0.0%"},
        {"1", u"100.0%"},
        {"1.000", u"100.0%"},
        {"1e0", u"100.0%"},
        {"0.5", u"50.0%"},
        {"0.0515", u"5.2%"},
        {"0.0514999", u"5.1%"},
        {"0.00049", u"0.1%未満"},
        {"0.0005", u"0.1%"},
        {"1e-9", u"0.1%未満"},
        {"5E-2", u"5.0%"},
        {"0.9995", u"99.9%超"},
        {"0.9994", u"99.9%"},
        {"0.06", u"6.0%"},
        {"1.0001", nullptr},
        {"2", nullptr},
        {"10e-1", u"100.0%"},
        {"1e1", nullptr},
        {"1e99999999999", nullptr},
        {"1e-99999999999", u"0.1%未満"},
        {"-0.1", nullptr},
        {"+0.1", nullptr},
        {".5", nullptr},
        {"5.", nullptr},
        {"0.5e", nullptr},
        {"0.5%", nullptr},
        {"", nullptr},
        {"inf", nullptr},
        {"0x0.1", nullptr},
        // Exponents of any length, read exactly: never capped.
        {"1e-000000000000000000000000001", u"10.0%"},
        {"0.5e+0000000000000000000000000", u"50.0%"},
        {"0.0e99999999999999999999", u"0.0%"},
        {"1e1000000000000000000", nullptr},
        {"1e-1000000000000000000", u"0.1%未満"},
        {"0.000001e99999999999999999999", nullptr},
    };
    // Long notations of one tenth and of one: the digits are as many as the exponent says.
    const std::string tenth = "0." + std::string(1000000, '0') + "1e1000000";
    // A one followed by a million zeros, divided by ten to the millionth power, is exactly 1. The
    // text before it is 0.1 in the same way: the exponent moves the point past the million zeros
    // and leaves one place.
    const std::string one = "1" + std::string(1000000, '0') + "e-1000000";
    // The excess over 1 stands a million zeros behind the point. A conversion to double would lose
    // it and show 100.0%, so the digits have to be read to the end.
    const std::string justAboveOne = "1." + std::string(1000000, '0') + "1";
    // This is 0.0999..., just below a tenth, so the rounding must carry through the nines and show
    // 10.0%.
    const std::string justBelowTenth = "0.0" + std::string(1000000, '9');
    // The cases hold pointers into the four strings above, which must stay alive and unchanged
    // until the loop is over.
    const Case longCases[] = {{tenth.c_str(), u"10.0%"},
                              {one.c_str(), u"100.0%"},
                              {justAboveOne.c_str(), nullptr},
                              {justBelowTenth.c_str(), u"10.0%"}};
    for (const Case& c : longCases) {
        const std::optional<QString> percent = ProbabilityPercent(c.text);
        // An empty result becomes "(none)" and fails the comparison with a readable message. Only
        // 20 characters of the input are printed, since these are a million long.
        if (c.percent)
            EXPECT_EQ(percent.value_or(QStringLiteral("(none)")), QString::fromUtf16(c.percent))
                << std::string(c.text).substr(0, 20);
        else
            EXPECT_FALSE(percent.has_value()) << std::string(c.text).substr(0, 20);
    }
    for (const Case& c : cases) {
        const std::optional<QString> percent = ProbabilityPercent(c.text);
        // The result is dereferenced in the failure message alone, which GoogleTest builds only
        // when the check fails, that is, when there is a value.
        if (c.percent)
            EXPECT_EQ(percent.value_or(QStringLiteral("(none)")), QString::fromUtf16(c.percent))
                << c.text;
        else
            EXPECT_FALSE(percent.has_value()) << c.text << " gave " << percent->toStdString();
    }
}

TEST(SiteReply, EveryFailureIsADashWithItsReason) {
    const FailureCase cases[] = {
        {"404", Outcome(TFetchOutcome::TKind::Status, 404),
         u"この地点のデータはありません（海域など）"},
        {"500", Outcome(TFetchOutcome::TKind::Status, 500),
         u"サービスの応答が異常です（HTTP 500）"},
        {"302", Outcome(TFetchOutcome::TKind::Status, 302),
         u"サービスの応答が異常です（HTTP 302）"},
        {"time-out", Outcome(TFetchOutcome::TKind::TimedOut), u"サービスが時間内に応答しません"},
        {"refused", Outcome(TFetchOutcome::TKind::Failed), u"サービスに接続できません"},
        {"too long", Outcome(TFetchOutcome::TKind::TooLong),
         u"サービスの応答が長すぎます（4 MiB 超）"},
        {"superseded", Outcome(TFetchOutcome::TKind::Superseded),
         u"新しい地点の問い合わせに替わりました"},
        {"broken JSON", Body(R"({"type":"FeatureCollection","status":"Succ)"),
         u"サービスの応答を読めません"},
        {"error status", Body(R"({"type":"FeatureCollection","status":"Error","features":[]})"),
         u"サービスがエラーを返しました"},
        {"no feature", Body(R"({"type":"FeatureCollection","status":"Success","features":[]})"),
         u"この地点のデータはありません"},
    };
    // The reasons belong to the fetch or to the reply as a whole, so ground and hazard questions
    // must give the same ones.
    for (const FailureCase& c : cases)
        for (SiteInfoKind kind : {SiteInfoKind::Ground, SiteInfoKind::Hazard}) {
            const QJsonObject reply = Parse(SiteInfoReply(kind, c.outcome, 35.6895f, 139.6917f));
            // "error" must be the only key: a failed answer carries no values and no cell that the
            // panel could show by mistake.
            EXPECT_EQ(reply.keys(), QStringList{"error"}) << c.name;
            EXPECT_EQ(reply.value(QLatin1String("error")).toString(), QString::fromUtf16(c.reason))
                << c.name;
        }
}

TEST(SiteReply, TheServicesCellIsGivenOnlyWhenItHoldsOrTouchesThePositionAsked) {
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(35.6895, 139.6917);
    const std::string reply = TestSupport::MeshInfoGeoJson({{"ARV", "1.23"}}, cell);
    // A ring of 1,001 points (a circle round the position).
    std::string manyPoints = R"({"type":"FeatureCollection","status":"Success","features":[)"
                             R"({"type":"Feature","properties":{"ARV":"1.23"},"geometry":)"
                             R"({"type":"Polygon","coordinates":[[)";
    // i runs from 0 to 1000, which makes 1,001 points; 1000 steps of 0.00628 are about one full
    // turn. The position asked is the centre of the circle, so the ring is refused for its number
    // of points and not for its place.
    for (int i = 0; i <= 1000; ++i)
        manyPoints += (i ? "," : "") + QStringLiteral("[%1,%2]")
                                           .arg(139.6917 + 0.001 * std::cos(i * 0.00628), 0, 'f', 9)
                                           .arg(35.6895 + 0.001 * std::sin(i * 0.00628), 0, 'f', 9)
                                           .toStdString();
    manyPoints += "]]}}]}";
    // A side and a corner count as part of the cell. The position is a float, and casting a side
    // near 139 degrees to float can move it by up to about 0.000008 degrees, yet it must still
    // count as touching. The next cell's position is 0.001 degrees east of the side, far more than
    // that.
    struct Case {
        const char* name;
        std::string body;
        float lat, lon;
        const char16_t* cellReason; // nullptr: the cell is given
    } cases[] = {
        {"inside", reply, 35.6895f, 139.6917f, nullptr},
        {"on its west side", reply, 35.6895f, float(cell.West), nullptr},
        {"at its north-east corner", reply, float(cell.North), float(cell.East), nullptr},
        {"the next cell east", reply, 35.6895f, float(cell.East + 0.001),
         u"応答のセルがこの地点を含みません"},
        {"the other side of the world",
         TestSupport::MeshInfoGeoJson({{"ARV", "1.23"}}, {-35, -60, -34.99, -59.99}), 35.6895f,
         139.6917f, u"応答のセルがこの地点を含みません"},
        {"a ring of 1,001 points", manyPoints, 35.6895f, 139.6917f, u"応答のセルを読めません"},
        {"no geometry",
         R"({"type":"FeatureCollection","status":"Success","features":[{"type":"Feature","properties":{"ARV":"1.23"}}]})",
         35.6895f, 139.6917f, u"応答のセルを読めません"},
    };
    for (const Case& c : cases) {
        const QJsonObject answer =
            Parse(SiteInfoReply(SiteInfoKind::Ground, Body(c.body), c.lat, c.lon));
        // The value is shown even when the cell is refused; a bad outline does not spoil the
        // reply.
        EXPECT_EQ(Cell(answer.value(QLatin1String("values")).toObject(), "ARV"), "1.23") << c.name;
        if (c.cellReason) {
            EXPECT_FALSE(answer.contains(QLatin1String("cell"))) << c.name;
            EXPECT_EQ(answer.value(QLatin1String("cellReason")).toString(),
                      QString::fromUtf16(c.cellReason))
                << c.name;
        } else {
            // The answer holds either the cell or the reason for its absence, not both.
            EXPECT_GE(answer.value(QLatin1String("cell")).toArray().size(), 4) << c.name;
            EXPECT_FALSE(answer.contains(QLatin1String("cellReason"))) << c.name;
        }
    }
}

TEST(SiteReply, TheHalfSquareIsTheOneWhoseCodeTheLookupShows) {
    const char* const positions[][2] = {
        {"35.689500", "139.691700"}, {"43.068661", "141.350755"}, {"26.212401", "127.680932"}};
    for (const auto& p : positions) {
        // As 取得 reads the boxes.
        const float lat = SysUtils::StoreFloat32(SysUtils::StrToFloat(QString::fromLatin1(p[0])));
        // The text goes through long double to float. Another route could round differently and,
        // near an edge, land in the neighbouring half square.
        const float lon = SysUtils::StoreFloat32(SysUtils::StrToFloat(QString::fromLatin1(p[1])));
        TLatLon tokyo{};
        // The expected code is worked out here step by step: the WGS position is converted to the
        // Tokyo datum, and the code is taken from the result.
        WgsToTokyo({lat, lon}, tokyo);
        const QJsonObject reply = Parse(HalfSquareReply(lat, lon));
        EXPECT_EQ(reply.value(QLatin1String("code")).toString(),
                  HalfMeshCode(tokyo.Lat, tokyo.Lon));
        // Four corners, so this outline does not repeat its first point, unlike the service's cell
        // with its five.
        EXPECT_EQ(reply.value(QLatin1String("corners")).toArray().size(), 4) << p[0];
    }
    // A fixed code as well, because the comparison above would still hold if the shared conversion
    // changed for both sides.
    EXPECT_EQ(Parse(HalfSquareReply(35.6895f, 139.6917f)).value(QLatin1String("code")).toString(),
              "533945252");
    // Far outside the grid the code wraps around: no outline that would not surround it.
    const QJsonObject far = Parse(HalfSquareReply(-33.9f, 18.4f));
    EXPECT_FALSE(far.contains(QLatin1String("corners")));
    // Either a code or an error is accepted for such a position; what counts is that the answer is
    // not empty and has no outline.
    EXPECT_TRUE(far.contains(QLatin1String("code")) || far.contains(QLatin1String("error")));
    // A fault of the conversion is an answer with its text.
    EXPECT_TRUE(Parse(HalfSquareReply(3e38f, 139.0f)).contains(QLatin1String("error")));
}

// A curve of the reply as "label: L P, L P ..." (level in cm/s, probability) or "label: — reason".
QString CurveText(const QJsonObject& curve) {
    QString text = curve.value(QLatin1String("label")).toString() + ": ";
    // A reason takes precedence over points and ends the text.
    if (curve.contains(QLatin1String("reason")))
        return text + QStringLiteral("— ") + curve.value(QLatin1String("reason")).toString();
    QStringList points;
    // QString::number keeps six significant digits, so "10.0" is written as 10 and "0.000" as 0,
    // while 0.923561 just fits.
    for (const QJsonValue& p : curve.value(QLatin1String("points")).toArray())
        points << QString::number(p.toArray()[0].toDouble()) + " " +
                      QString::number(p.toArray()[1].toDouble());
    return text + points.join(", ");
}

TEST(CurveReply, EachPeriodsCurveInTheOrderAskedWithItsPointsOrItsReason) {
    // The default requests are T30 and then T50. CurveReply pairs outcomes with requests by
    // position, so the bodies below have to be in the same order.
    const std::vector<Hazard::CurveRequest> requests = Hazard::DefaultCurveRequests();
    const QJsonObject reply = Parse(CurveReply(
        requests,
        {Body(TestSupport::HazardCurveJson(
             "53394611",
             {{"0", "0.999"}, {"5", "0.923561"}, {"10.0", "0.5"}, {"20", "0.000"}, {"40", "0"}})),
         Outcome(TFetchOutcome::TKind::Failed)}));
    EXPECT_EQ(reply.keys(), QStringList{"curves"});
    const QJsonArray curves = reply.value(QLatin1String("curves")).toArray();
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(curves[0].toObject().value(QLatin1String("period")).toString(), "T30");
    // Equal probabilities at the end, 0 and 0, are accepted: a curve may stay level but not rise.
    EXPECT_EQ(CurveText(curves[0].toObject()),
              QStringLiteral("30年: 0 0.999, 5 0.923561, 10 0.5, 20 0, 40 0"));
    EXPECT_EQ(curves[1].toObject().value(QLatin1String("period")).toString(), "T50");
    EXPECT_EQ(CurveText(curves[1].toObject()), QStringLiteral("50年: — サービスに接続できません"));
    EXPECT_FALSE(curves[1].toObject().contains(QLatin1String("points")));
}

TEST(CurveReply, EveryCurveThatCannotBeHadIsItsReason) {
    TestSupport::CurveTexts many;
    // i runs from 0 to 200, which makes 201 points, one above the limit. The levels rise by 0.03
    // and the probability stays at 0.5, so the number of points is the only thing wrong.
    for (int i = 0; i <= 200; ++i)
        many.emplace_back(QString::number(i * 0.03, 'f', 2).toStdString(), "0.5");
    std::string padded = TestSupport::HazardCurveJson("1", TestSupport::FallingCurve(0.3));
    // The spaces go in behind the opening brace, where JSON allows them. The curve stays readable
    // and is refused for its length alone.
    padded.insert(1, std::string(Hazard::MaxCurveReplyBytes, ' '));
    // The points in the reasons are counted from 1, so a null in second place is reported as point
    // 2. Levels are compared as numbers: "10" and "10.0" are equal, hence the level does not rise.
    const FailureCase cases[] = {
        {"404", Outcome(TFetchOutcome::TKind::Status, 404),
         u"この地点のデータはありません（海域など）"},
        {"503", Outcome(TFetchOutcome::TKind::Status, 503),
         u"サービスの応答が異常です（HTTP 503）"},
        {"time-out", Outcome(TFetchOutcome::TKind::TimedOut), u"サービスが時間内に応答しません"},
        {"too long", Outcome(TFetchOutcome::TKind::TooLong),
         u"サービスの応答が長すぎます（4 MiB 超）"},
        {"superseded", Outcome(TFetchOutcome::TKind::Superseded),
         u"新しい地点の問い合わせに替わりました"},
        {"longer than a curve", Body(padded), u"サービスの応答が長すぎます（256 KiB 超）"},
        {"broken JSON", Body(R"({"status":"Success","sim":{"unit":"cm/s","value":[)"),
         u"サービスの応答を読めません"},
        {"error status",
         Body(R"({"status":"Error","sim":{"unit":"cm/s","value":[]},"prob":{"value":[]}})"),
         u"サービスがエラーを返しました"},
        {"no points", Body(TestSupport::HazardCurveJson("1", {})),
         u"応答にハザードカーブがありません"},
        {"too many points", Body(TestSupport::HazardCurveJson("1", many)),
         u"ハザードカーブの点が多すぎます（200 点超）"},
        {"a level without its probability",
         Body(R"({"status":"Success","sim":{"unit":"cm/s","value":[5,10]},)"
              R"("prob":{"value":[0.9]}})"),
         u"ハザードカーブの最大速度と確率の数が合いません"},
        {"levels in another unit",
         Body(R"({"status":"Success","sim":{"unit":"gal","value":[5,10]},)"
              R"("prob":{"value":[0.9,0.5]}})"),
         u"ハザードカーブの最大速度の単位が cm/s ではありません"},
        {"a level that is no number",
         Body(R"({"status":"Success","sim":{"unit":"cm/s","value":[5,null]},)"
              R"("prob":{"value":[0.9,0.5]}})"),
         u"ハザードカーブの 2 点目を読めません"},
        {"a probability above 1",
         Body(TestSupport::HazardCurveJson("1", {{"5", "0.9"}, {"10", "0.5"}, {"20", "1.5"}})),
         u"ハザードカーブの 3 点目の値が読めないか範囲外です"},
        {"a probability as markup", Body(TestSupport::HazardCurveJson("1", {{"5", "<b>0.9</b>"}})),
         u"ハザードカーブの 1 点目の値が読めないか範囲外です"},
        {"a negative level", Body(TestSupport::HazardCurveJson("1", {{"-1", "0.9"}, {"5", "0.5"}})),
         u"ハザードカーブの 1 点目の値が読めないか範囲外です"},
        {"a rising probability",
         Body(TestSupport::HazardCurveJson("1", {{"5", "0.5"}, {"10", "0.6"}})),
         u"ハザードカーブの 2 "
         u"点目が前の点と矛盾します（最大速度が増えないか、確率が増えています）"},
        {"a level that does not rise",
         Body(TestSupport::HazardCurveJson("1", {{"10", "0.5"}, {"10.0", "0.4"}})),
         u"ハザードカーブの 2 "
         u"点目が前の点と矛盾します（最大速度が増えないか、確率が増えています）"},
    };
    for (const FailureCase& c : cases) {
        // The failing outcome takes the place of T30 and a good curve that of T50, which shows
        // that one failure does not spill over to the other period.
        const QJsonObject reply = Parse(CurveReply(
            Hazard::DefaultCurveRequests(),
            {c.outcome, Body(TestSupport::HazardCurveJson("1", TestSupport::FallingCurve(0.5)))}));
        const QJsonArray curves = reply.value(QLatin1String("curves")).toArray();
        ASSERT_EQ(curves.size(), 2) << c.name;
        EXPECT_EQ(CurveText(curves[0].toObject()),
                  QStringLiteral("30年: — ") + QString::fromUtf16(c.reason))
            << c.name;
        EXPECT_FALSE(curves[0].toObject().contains(QLatin1String("points"))) << c.name;
        // The other period's curve stands.
        EXPECT_EQ(curves[1].toObject().value(QLatin1String("points")).toArray().size(), 5)
            << c.name;
    }
    // A request that got no fetch at all is no curve either.
    const QJsonArray alone = Parse(CurveReply(Hazard::DefaultCurveRequests(), {}))
                                 .value(QLatin1String("curves"))
                                 .toArray();
    // The list of outcomes is empty here and so shorter than that of the requests. Both periods
    // must still appear, and one without an outcome is reported as if the service could not be
    // reached.
    ASSERT_EQ(alone.size(), 2);
    EXPECT_EQ(CurveText(alone[1].toObject()), QStringLiteral("50年: — サービスに接続できません"));
}

TEST(CurveReply, ThePeriodsLabel) {
    // Only "T" followed by digits becomes a number of years. A lone "T", "TX1" and "30" do not fit
    // this form and are returned unchanged.
    const std::pair<const char*, const char16_t*> cases[] = {{"T30", u"30年"}, {"T50", u"50年"},
                                                             {"T5", u"5年"},   {"T", u"T"},
                                                             {"TX1", u"TX1"},  {"30", u"30"}};
    for (const auto& [period, label] : cases)
        EXPECT_EQ(CurvePeriodLabel(period), QString::fromUtf16(label)) << period;
}

TEST(SiteQuery, ReadsTheQuestionAndThePositionAsTheLookupDoes) {
    // The parameters may come in either order, and the encoded space before 35.6 is accepted. 1e39
    // is a number but exceeds the greatest float, about 3.4e38, so it is refused. A comma, an
    // extra path part, an unknown question and another host or scheme are refused too.
    struct Case {
        const char* url;
        bool ok;
        TSiteQuery::TWhat what;
    } cases[] = {
        {"tolvera://map/ground?lat=35.689500&lon=139.691700", true, TSiteQuery::TWhat::Ground},
        {"tolvera://map/hazard?lon=139.7&lat=35.6", true, TSiteQuery::TWhat::Hazard},
        {"tolvera://map/halfsquare?lat=%2035.6&lon=139.7", true, TSiteQuery::TWhat::HalfSquare},
        {"tolvera://map/curve?lat=35.6&lon=139.7", true, TSiteQuery::TWhat::Curve},
        {"tolvera://map/curve/T30?lat=35.6&lon=139.7", false, {}},
        {"tolvera://map/ground?lat=35.6", false, {}},
        {"tolvera://map/ground?lat=abc&lon=139.7", false, {}},
        {"tolvera://map/ground?lat=1e39&lon=139.7", false, {}},
        {"tolvera://map/ground?lat=35,6&lon=139.7", false, {}},
        {"tolvera://map/files?lat=35.6&lon=139.7", false, {}},
        {"tolvera://other/ground?lat=35.6&lon=139.7", false, {}},
        {"http://map/ground?lat=35.6&lon=139.7", false, {}},
    };
    for (const Case& c : cases) {
        TSiteQuery query;
        QString reason;
        EXPECT_EQ(ParseSiteQuery(QUrl(QString::fromLatin1(c.url)), query, reason), c.ok) << c.url;
        // For a refused address the query is not looked at, so the what of those rows, written {},
        // has no meaning.
        if (c.ok) {
            EXPECT_EQ(query.What, c.what) << c.url;
        } else {
            // The caller gets the cause through reason, so a refusal must fill it.
            EXPECT_FALSE(reason.isEmpty()) << c.url;
        }
    }
    TSiteQuery query;
    QString reason;
    ASSERT_TRUE(
        ParseSiteQuery(QUrl("tolvera://map/ground?lat=35.6895&lon=139.6917"), query, reason));
    // Exact comparison with float literals: the text must end at the same float as the constant.
    EXPECT_EQ(query.Lat, 35.6895f);
    EXPECT_EQ(query.Lon, 139.6917f);
}

} // namespace
