/*
 * Builds the table of failures and turns a row's place into the address a client is given. A row
 * joins a canned reply, where the request goes and what the client should report. The test loads
 * the row's reply into the fake service, then asks the row for its base address.
 */
#include "tests/support/ServiceFaults.h"

namespace TestSupport {

using namespace std::chrono_literals;

std::string ServiceFault::BaseUrl(const FakeHazardService& service) const {
    switch (Place) {
    case Where::Service:
        break;
    case Where::TlsToPlainPort:
        // The port is the running service's own, so the connection opens and it is the TLS
        // handshake that fails.
        return "https://127.0.0.1:" + std::to_string(service.Port());
    case Where::RefusedPort:
        return "http://127.0.0.1:" + std::to_string(FakeHazardService::UnusedPort());
    }
    return service.BaseUrl();
}

// GoogleTest finds this by argument-dependent lookup and names a failing parameter by it instead
// of dumping its bytes.
void PrintTo(const ServiceFault& fault, std::ostream* os) {
    *os << fault.Name;
}

std::vector<ServiceFault> ServiceFaults(std::chrono::milliseconds pastLimit) {
    using W = ServiceFault::Where;
    // A readable value in the failing replies shows up a client that ignores the status or accepts
    // a partial body.
    const std::string good = MeshInfoBody("1.21");
    const unsigned long long hundredMegabytes = 100ull * 1000 * 1000;
    // Fields left out take their defaults: reset_mid_body has place Service, status 0 and no
    // time-out.
    return {
        // Statuses other than 2xx, and redirects, which are never followed.
        {"not_found_404", FakeReply::Status(404, "Not Found", good), W::Service, 404},
        {"server_error_500", FakeReply::Status(500, "Internal Server Error", good), W::Service,
         500},
        {"teapot_418", FakeReply::Status(418, "I'm a teapot", good), W::Service, 418},
        {"not_modified_304", FakeReply::Status(304, "Not Modified"), W::Service, 304},
        {"moved_301_on_the_same_service", FakeReply::Redirect(301, "/elsewhere"), W::Service, 301},
        {"found_302_to_another_host", FakeReply::Redirect(302, "http://other.invalid/x"),
         W::Service, 302},
        {"temporary_307_to_another_host",
         FakeReply::Redirect(307, "http://127.0.0.2:1/map/api/sstrct/V1/meshinfo.gml"), W::Service,
         307},
        // Transport failures.
        {"reply_after_the_time_out", FakeReply::Ok(good).WithDelay(pastLimit), W::Service, 0, true},
        {"reset_mid_body", FakeReply::ResetMidBody(good, 40)},
        {"closed_mid_body", FakeReply::CloseMidBody(good, 40)},
        {"no_reply", FakeReply::NoReply()},
        {"body_that_never_ends", FakeReply::EndlessBody(50ms), W::Service, 0, true},
        {"one_byte_a_second", FakeReply::Trickle(good, 1000ms), W::Service, 0, true},
        {"body_of_100_mb", FakeReply::HugeBody(hundredMegabytes)},
        {"body_of_100_mb_without_length", FakeReply::HugeBody(hundredMegabytes, false)},
        {"broken_chunked_encoding", FakeReply::BrokenChunked()},
        {"invalid_status_line", FakeReply::InvalidStatusLine()},
        {"tls_to_a_plain_port", FakeReply::Ok(good), W::TlsToPlainPort},
        {"connection_refused", FakeReply::Ok(good), W::RefusedPort},
    };
}

} // namespace TestSupport
