#pragma once
// The ways the hazard service, or the way to it, fails: one table that every layer talking to the
// service runs. The HTTP client must end each in an error (with the status where the failure is
// a reply's status), the query in the empty text, the window in empty boxes without a message.

#include "tests/support/FakeHazardService.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace TestSupport {

struct ServiceFault {
    enum class Where {
        Service,        // the fake service answers with Reply
        TlsToPlainPort, // https to the fake service's plain port (which would answer Reply)
        RefusedPort,    // a port nothing listens on
    };

    const char* Name;
    FakeReply Reply;
    Where Place = Where::Service;
    // The reply's status when the failure is a status other than 2xx; 0 for a transport failure.
    long Status = 0;
    // Whether the client gives up at its time-out (rather than on a broken or refused transfer).
    bool TimedOut = false;

    // The address the layer under test is pointed at: the fake service's, or one that fails.
    std::string BaseUrl(const FakeHazardService& service) const;
};

void PrintTo(const ServiceFault& fault, std::ostream* os);

// Every fault. Bodies that would otherwise give a value carry <jshis:ARV>1.21</jshis:ARV>.
// pastLimit: a delay longer than the longest a request may take in the layer under test (its
// time-out), for the reply that comes too late.
std::vector<ServiceFault> ServiceFaults(std::chrono::milliseconds pastLimit);

} // namespace TestSupport
