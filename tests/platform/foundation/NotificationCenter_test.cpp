/*
 * Tests NotificationCenter's delivery rules, each with its own center and a vector of strings
 * whose order is the assertion. The observers a post reaches are those present when it starts. A
 * removal made during delivery takes effect at once. Observers can be removed by token, by owner,
 * or by owner and name. Object filters match values by equality and shared objects by identity. A
 * plain post runs on the posting thread, while postNotificationOnMainThread returns only after the
 * main loop has delivered.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/support/VirtualTime.h"

namespace platform::fnd {
namespace {

using corvanella::test::VirtualTime;
using Calls = std::vector<std::string>;

TEST(NotificationCenter, DeliversToTheObserversPresentWhenThePostStarted) {
    NotificationCenter center;
    Calls calls;
    int owner = 0;
    // This observer adds a second one on its first call only. The first post must not reach the
    // new observer, because the post's set of observers was fixed before delivery began.
    center.addObserver(&owner, "changed", [&](const Notification&) {
        calls.push_back("first");
        if (calls.size() == 1)
            center.addObserver(&owner, "changed",
                               [&](const Notification&) { calls.push_back("added later"); });
    });
    center.postNotificationName("changed");
    EXPECT_EQ(calls, Calls{"first"});
    center.postNotificationName("changed");
    // Trace: post one gives "first", and the size is 1, so it adds an observer. Post two gives
    // "first" again (size 2, nothing added) and then reaches the observer added earlier.
    EXPECT_EQ(calls, (Calls{"first", "first", "added later"}));
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
    NotificationCenter center;
    Calls calls;
    int self = 0, other = 0;
    // The token is declared before addObserver because the lambda captures it by reference and
    // reads it only when it runs, which is after the assignment.
    NotificationCenter::Token selfToken = 0;
    selfToken = center.addObserver(&self, "done", [&](const Notification&) {
        calls.push_back("self");
        center.removeObserver(selfToken);
        center.removeObserver(&other);
    });
    // `other` registers after `self`, so on the first post `self` removes it before its turn
    // comes. The expectation shows that a removed observer is skipped even within the post already
    // running, and that the second post calls nothing.
    center.addObserver(&other, "done", [&](const Notification&) { calls.push_back("other"); });
    center.postNotificationName("done");
    center.postNotificationName("done");
    EXPECT_EQ(calls, Calls{"self"});
}

TEST(NotificationCenter, RemovesByTokenOwnerOrOwnerAndName) {
    struct Case {
        const char* form;
        std::function<void(NotificationCenter&, NotificationCenter::Token, const void*)> remove;
        Calls left;
    };
    // Each form removes part of `a`'s observations. The token removes only "a x", the owner
    // removes both of `a`'s, and owner with name "x" removes only "a x". `left` is in post order,
    // since "y" is posted before "x".
    const Case cases[] = {
        {"token", [](auto& c, auto token, auto) { c.removeObserver(token); }, {"a y", "b x"}},
        {"owner", [](auto& c, auto, auto owner) { c.removeObserver(owner); }, {"b x"}},
        {"owner and name",
         [](auto& c, auto, auto owner) { c.removeObserver(owner, "x"); },
         {"a y", "b x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // A fresh center per case keeps one case's removals from carrying into the next.
        NotificationCenter center;
        Calls calls;
        int a = 0, b = 0;
        const auto token =
            center.addObserver(&a, "x", [&](const Notification&) { calls.push_back("a x"); });
        center.addObserver(&a, "y", [&](const Notification&) { calls.push_back("a y"); });
        center.addObserver(&b, "x", [&](const Notification&) { calls.push_back("b x"); });
        c.remove(center, token, &a);
        center.postNotificationName("y");
        center.postNotificationName("x");
        EXPECT_EQ(calls, c.left);
    }
}

TEST(NotificationCenter, ObjectFilterComparesValuesByEqualityAndObjectsByIdentity) {
    struct Item : Object {};
    const auto item = std::make_shared<Item>();
    const auto twin = std::make_shared<Item>();
    NotificationCenter center;
    Calls calls;
    int owner = 0;
    // Three observers share one name: one without an object filter, one filtering on a string, and
    // one filtering on a shared object.
    center.addObserver(&owner, "n", [&](const Notification&) { calls.push_back("any"); });
    center.addObserver(
        &owner, "n", [&](const Notification&) { calls.push_back("path"); }, "a/b.txt");
    center.addObserver(
        &owner, "n", [&](const Notification&) { calls.push_back("item"); }, item);

    // The std::string equals the filter value and so reaches "path". "c.txt" reaches only "any".
    // `twin` has the same type and contents as `item` but is another object, so it reaches only
    // "any".
    center.postNotificationName("n", std::string("a/b.txt"));
    center.postNotificationName("n", "c.txt");
    center.postNotificationName("n", item);
    center.postNotificationName("n", twin);
    EXPECT_EQ(calls, (Calls{"any", "path", "any", "any", "item", "any"}));
}

TEST(NotificationCenter, DeliversSynchronouslyOnThePostingThread) {
    NotificationCenter center;
    int owner = 0;
    std::thread::id deliveredOn;
    std::string userInfo;
    // at() throws if the key is missing, so the userInfo passed to postNotificationName must
    // arrive intact.
    center.addObserver(&owner, "n", [&](const Notification& n) {
        deliveredOn = std::this_thread::get_id();
        userInfo = n.userInfo.at("key").stringValue();
    });
    std::thread::id poster;
    bool deliveredBeforeReturn = false;
    std::thread([&] {
        poster = std::this_thread::get_id();
        center.postNotificationName("n", {}, {{"key", "value"}});
        // Checked inside the posting thread right after the post returns: it holds only if
        // delivery already ran on that same thread. The join orders these writes before the main
        // thread reads them.
        deliveredBeforeReturn = deliveredOn == poster;
    }).join();
    EXPECT_TRUE(deliveredBeforeReturn);
    EXPECT_EQ(userInfo, "value");
}

TEST(NotificationCenter, PostOnMainThreadWaitsForDeliveryOnTheMainLoop) {
    VirtualTime time;
    NotificationCenter center;
    int owner = 0;
    bool deliveredOnMain = false;
    center.addObserver(&owner, "n",
                       [&](const Notification&) { deliveredOnMain = Thread::isMainThread(); });
    std::atomic<bool> deliveredWhenReturned{false}, done{false};
    // The post comes from a detached thread while the main thread drives the loop through
    // runUntil. The flags are atomic because the main thread polls `done` while the other thread
    // writes it.
    Thread::detach([&] {
        center.postNotificationOnMainThread("n");
        deliveredWhenReturned = deliveredOnMain;
        done = true;
    });
    // runUntil returns false if its bound of 10 passes before `done` is set, which stops the test
    // here.
    ASSERT_TRUE(time.runUntil([&] { return done.load(); }, 10));
    EXPECT_TRUE(deliveredWhenReturned);

    // Posted from the main thread itself, delivery must already be finished on return, without
    // waiting on a loop that this same thread would have to run.
    deliveredOnMain = false;
    center.postNotificationOnMainThread("n");
    EXPECT_TRUE(deliveredOnMain);
}

}  // namespace
}  // namespace platform::fnd
