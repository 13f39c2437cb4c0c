#pragma once
// A fresh home on virtual time with the maker's web service played by a loopback server.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {

// An "XMLResponse" document with the given elements.
inline std::string xmlResponse(const std::string& elements) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XMLResponse>" + elements +
           "</XMLResponse>\n";
}

class MakerServiceFixture : public ::testing::Test {
  protected:
    MakerServiceFixture() {
        platform::fnd::UserDefaults::resetStandardUserDefaults();
        // Made once per process: made again in this case's home, with its remote options.
        SettingsManager::resetForTesting();
        defaults().setStringForKey(service.url("/"), kMakerWebSiteURLKey);
    }

    static platform::fnd::UserDefaults& defaults() {
        return platform::fnd::UserDefaults::standardUserDefaults();
    }
    static SettingsManager& settings() { return SettingsManager::sharedManager(); }

    TempHome home;
    VirtualTime time;
    HttpTestServer service;
};

}  // namespace corvanella::test
