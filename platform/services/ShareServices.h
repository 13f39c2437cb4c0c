#pragma once
// The far ends of the sharing kit's senders that have no stand-in of their own: the
// text-message composer, the social services' forms and requests, and printing. This machine
// has none of them (no phone, no social service login), so each records what it was handed, in
// order, for the console to show and tests to read; whether text messages can be sent at all
// is a switch, off unless set. Logins of the social services are recorded as well, so that
// logging out of all services has something to end. (Mail and the photo album have their own
// stand-ins: MailComposeViewController, PhotoLibrary.)
//
// Main thread only.

#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::services {

struct ShareRecord {
    std::string service;  // "Text Message", "Twitter", "Facebook", "Print"
    std::string action;   // what the service was asked: "compose", "status", "feed", "graph", ...
    fnd::Value::Dictionary fields;
};

class ShareServices {
  public:
    static ShareServices& shared();

    bool canSendText() const { return canSendText_; }
    void setCanSendText(bool can) { canSendText_ = can; }

    // A social service's sender has its login (made at its first use).
    void noteLogin(const std::string& service) { loggedIn_.insert(service); }
    bool isLoggedIn(const std::string& service) const { return loggedIn_.count(service) != 0; }
    void logoutOfAllServices();

    void record(ShareRecord record) { records_.push_back(std::move(record)); }
    const std::vector<ShareRecord>& records() const { return records_; }
    // Tests: forget everything and switch text messages off again.
    void reset();

  private:
    ShareServices() = default;
    bool canSendText_ = false;
    std::set<std::string> loggedIn_;
    std::vector<ShareRecord> records_;
};

}  // namespace platform::services
