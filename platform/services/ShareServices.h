#pragma once
// The far ends of the sharing kit's senders: the mail and text-message composers, the social
// services' forms and requests, printing and the photo album. This machine has none of them
// (no mail account, no phone, no social service login), so each records what it was handed,
// in order, for the console to show and tests to read; whether mail and text messages can be
// sent at all is a switch, off unless set. Logins of the social services are recorded as
// well, so that logging out of all services has something to end.
//
// Main thread only.

#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::services {

struct ShareRecord {
    std::string service;  // "Mail", "Text Message", "Twitter", "Facebook", "Print", "Photo Album"
    std::string action;   // what the service was asked: "compose", "status", "feed", "graph", ...
    fnd::Value::Dictionary fields;
};

class ShareServices {
  public:
    static ShareServices& shared();

    bool canSendMail() const { return canSendMail_; }
    void setCanSendMail(bool can) { canSendMail_ = can; }
    bool canSendText() const { return canSendText_; }
    void setCanSendText(bool can) { canSendText_ = can; }

    // A social service's sender has its login (made at its first use).
    void noteLogin(const std::string& service) { loggedIn_.insert(service); }
    bool isLoggedIn(const std::string& service) const { return loggedIn_.count(service) != 0; }
    void logoutOfAllServices();

    void record(ShareRecord record) { records_.push_back(std::move(record)); }
    const std::vector<ShareRecord>& records() const { return records_; }
    // Tests: forget everything and switch mail and text messages off again.
    void reset();

  private:
    ShareServices() = default;
    bool canSendMail_ = false;
    bool canSendText_ = false;
    std::set<std::string> loggedIn_;
    std::vector<ShareRecord> records_;
};

}  // namespace platform::services
