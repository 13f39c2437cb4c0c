/*
 * SetUp subscribes to both notification names before it starts the server, so posts from a test's
 * first request are caught, and TearDown stops the server before unsubscribing. The observer
 * copies each payload's strings, checks on disk whether the item they name exists at that moment,
 * and appends the record under mutex_. posted() returns a copy taken under the same lock, so a
 * test reads a snapshot.
 */
#pragma once
// A file server of one mode on 127.0.0.1 with a free port, serving a fresh home's Documents
// folder, and a record of the file notifications it posts (from its connection threads).

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "tests/platform/net/HttpTestClient.h"
#include "tests/support/TempHome.h"
#include "transfer/wifi/WifiFileServer.h"

namespace corvanella::test {

// One notification as recorded: its name and its payload strings in payload order.
struct PostedNotification {
    std::string name;
    std::vector<std::string> object;
    bool fileExisted = false;  // whether the item named by the payload existed when posted
};

class WifiServerFixture : public ::testing::Test {
  protected:
    explicit WifiServerFixture(WifiFileServer::Mode mode) : mode_(mode) {}

    void SetUp() override {
        auto& center = platform::fnd::NotificationCenter::defaultCenter();
        for (const char* name : {"FileAdded", "FileDeleted"})
            center.addObserver(this, name, [this](const platform::fnd::Notification& note) {
                PostedNotification posted{note.name, {}, false};
                for (std::size_t i = 0; i < note.object.count(); ++i)
                    posted.object.push_back(note.object.at(i).stringValue());
                // FileAdded names the item by its last string; FileDeleted joins folder and name,
                // with no slash when the folder is empty: {"Music", "a.mp3"} gives "Music/a.mp3",
                // {"", "a.mp3"} gives "a.mp3".
                const std::string relative =
                    note.name == "FileAdded"
                        ? posted.object.back()
                        : (posted.object[0].empty() ? "" : posted.object[0] + "/") +
                              posted.object[1];
                posted.fileExisted = std::filesystem::exists(home_.documents() / relative);
                std::lock_guard lock(mutex_);
                posted_.push_back(posted);
            });
        server_.setInterface("127.0.0.1");
        // Port 0 leaves the choice to the system; base_ uses the port actually bound.
        server_.setPort(0);
        platform::fnd::Error error;
        // A failed start ends SetUp here with the error's description, and the test body does not
        // run.
        ASSERT_TRUE(server_.start(mode_, &error)) << error.localizedDescription;
        base_ = "http://127.0.0.1:" + std::to_string(server_.listeningPort());
    }

    void TearDown() override {
        server_.stop();
        platform::fnd::NotificationCenter::defaultCenter().removeObserver(this);
    }

    std::vector<PostedNotification> posted() {
        std::lock_guard lock(mutex_);
        return posted_;
    }

    // home_ is declared before server_, so the server is destroyed before the home it serves.
    TempHome home_;
    WifiFileServer server_;
    std::string base_;

  private:
    const WifiFileServer::Mode mode_;
    std::mutex mutex_;
    std::vector<PostedNotification> posted_;
};

}  // namespace corvanella::test
