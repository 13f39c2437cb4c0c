#pragma once
// Stands for the sharing kit's social-service sender until the sharing subsystem lands.

#include <string>

namespace corvanella {

class FacebookSharer {
  public:
    // Completes a login that returns through the service's callback scheme. No login is ever
    // started here, so there is none to complete: NO.
    static bool handleOpenURL(const std::string&) { return false; }
};

}  // namespace corvanella
