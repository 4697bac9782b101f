#include "hazard/HazardCurve.h"
#include "hazard/HttpClient.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/HazardCurveReplies.h"

#include <gtest/gtest.h>

namespace {

using Hazard::CurveRequest;
using Hazard::HazardCurve;
using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::HazardCurveJson;

TEST(GetHazardCurve, AsksTheServiceAndReadsItsReply) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok(HazardCurveJson("53394611", {{"5", "0.25"}})));
    Hazard::HttpClient client;
    const HazardCurve curve =
        Hazard::GetHazardCurve(client, QString::fromStdString(service.BaseUrl()),
                               Hazard::DefaultCurveRequests()[1], 35.6f, 139.7f);
    ASSERT_EQ(curve.Points.size(), 1u);
    EXPECT_EQ(curve.Points[0].ProbabilityText, "0.25");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine,
              "GET /map/api/pshm/Y2024/AVR/TTL_MTTL/T50/hzcv.json?position=139.699996948242,"
              "35.5999984741211&epsg=4326 HTTP/1.1");
}

TEST(GetHazardCurve, AFailedRequestOrABadReplySaysWhyAndTheClientKeepsItsCap) {
    FakeHazardService service;
    const QString base = QString::fromStdString(service.BaseUrl());
    Hazard::HttpClient client;
    const std::size_t cap = client.Settings().maxBodyBytes;
    const CurveRequest request;

    service.QueueReply(FakeReply::Status(404, "Not Found"));
    try {
        Hazard::GetHazardCurve(client, base, request, 35, 139);
        ADD_FAILURE() << "a 404 gave a curve";
    } catch (const Hazard::EHttpError& fault) {
        EXPECT_EQ(fault.Status(), 404);
    }

    service.QueueReply(FakeReply::Ok(HazardCurveJson("1", {{"5", "2"}})));
    try {
        Hazard::GetHazardCurve(client, base, request, 35, 139);
        ADD_FAILURE() << "a probability of 2 was taken";
    } catch (const Hazard::EHttpError&) {
        ADD_FAILURE() << "a bad reply taken for a failed request";
    } catch (const Exception& fault) {
        EXPECT_TRUE(fault.Message().contains(QLatin1String("point 1")))
            << fault.Message().toStdString();
    }

    // A body beyond the curve's cap ends the transfer, however large the client's own cap.
    service.QueueReply(FakeReply::HugeBody(Hazard::MaxCurveReplyBytes + 1));
    try {
        Hazard::GetHazardCurve(client, base, request, 35, 139);
        ADD_FAILURE() << "an oversize reply gave a curve";
    } catch (const Hazard::EHttpError& fault) {
        EXPECT_TRUE(fault.TooLong());
    }
    EXPECT_EQ(client.Settings().maxBodyBytes, cap);
}

} // namespace
