#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempHome.h"

namespace platform::fnd {
namespace {

class UserDefaultsTest : public testing::Test {
  protected:
    void SetUp() override { UserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { UserDefaults::resetStandardUserDefaults(); }

    std::filesystem::path file() const { return home.preferences() / "com.corvanella.app.plist"; }
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    corvanella::test::TempHome home;
};

TEST_F(UserDefaultsTest, NoValueIsNotNoNorZeroNorEmpty) {
    for (const char* key : {"flag", "count", "name"}) {
        EXPECT_FALSE(defaults().hasValueForKey(key));
        EXPECT_TRUE(defaults().objectForKey(key).isNull());
    }
    EXPECT_EQ(defaults().stringForKey("name"), std::nullopt);

    defaults().setBoolForKey(false, "flag");
    defaults().setIntegerForKey(0, "count");
    defaults().setStringForKey("", "name");
    for (const char* key : {"flag", "count", "name"}) EXPECT_TRUE(defaults().hasValueForKey(key));
    EXPECT_FALSE(defaults().boolForKey("flag"));
    EXPECT_EQ(defaults().integerForKey("count"), 0);
    EXPECT_EQ(defaults().stringForKey("name"), "");

    defaults().removeObjectForKey("count");
    defaults().setObjectForKey(Value(), "name");  // setting nil removes
    EXPECT_FALSE(defaults().hasValueForKey("count"));
    EXPECT_FALSE(defaults().hasValueForKey("name"));
}

TEST_F(UserDefaultsTest, GettersCoerceLikeThePlatform) {
    const struct {
        Value stored;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    } cases[] = {
        {"2", true, 2, 2.0, "2"},
        {"1", true, 1, 1.0, "1"},
        {"0", false, 0, 0.0, "0"},
        {"YES", true, 0, 0.0, "YES"},
        {"true", true, 0, 0.0, "true"},
        {"NO", false, 0, 0.0, "NO"},
        {"", false, 0, 0.0, ""},
        {1, true, 1, 1.0, "1"},
        {-3, true, -3, -3.0, "-3"},
        {0, false, 0, 0.0, "0"},
        {2.5, true, 2, 2.5, "2.5"},
        {true, true, 1, 1.0, "1"},
        {Value::Array{1}, false, 0, 0.0, std::nullopt},
        {Value::Data{1}, false, 0, 0.0, std::nullopt},
        {Date{5}, false, 0, 0.0, std::nullopt},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(defaults().setObjectForKey(c.stored, "k"));
        const std::string shown = c.stored.stringValue();
        EXPECT_EQ(defaults().boolForKey("k"), c.asBool) << shown;
        EXPECT_EQ(defaults().integerForKey("k"), c.asInteger) << shown;
        EXPECT_EQ(defaults().doubleForKey("k"), c.asDouble) << shown;
        EXPECT_EQ(defaults().stringForKey("k"), c.asString) << shown;
    }
    defaults().setObjectForKey(Value::Array{"a"}, "list");
    defaults().setObjectForKey(Value::Dictionary{{"a", 1}}, "map");
    EXPECT_EQ(defaults().arrayForKey("list"), (Value::Array{"a"}));
    EXPECT_EQ(defaults().dictionaryForKey("map"), (Value::Dictionary{{"a", 1}}));
    EXPECT_EQ(defaults().arrayForKey("map"), std::nullopt);
    EXPECT_EQ(defaults().dictionaryForKey("list"), std::nullopt);
    EXPECT_EQ(defaults().arrayForKey("absent"), std::nullopt);
}

TEST_F(UserDefaultsTest, RegisteredValuesAreReadButNeverStored) {
    defaults().registerDefaults({{"UserAgent", "Agent/1"}, {"limit", 3}});
    EXPECT_EQ(defaults().stringForKey("UserAgent"), "Agent/1");
    EXPECT_TRUE(defaults().hasValueForKey("limit"));

    defaults().setIntegerForKey(7, "limit");
    EXPECT_EQ(defaults().integerForKey("limit"), 7);
    defaults().removeObjectForKey("limit");
    EXPECT_EQ(defaults().integerForKey("limit"), 3);

    defaults().setBoolForKey(true, "stored");
    ASSERT_TRUE(defaults().synchronize());
    EXPECT_EQ(readDictionaryFromFile(file().string()), (Value::Dictionary{{"stored", true}}));
    UserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(defaults().hasValueForKey("UserAgent"));
}

TEST_F(UserDefaultsTest, PersistsAcrossInstancesAndMakesThePreferencesFolder) {
    std::filesystem::remove_all(home.path() / "Library");
    defaults().setObjectForKey(Value::Dictionary{{"nested", Value::Array{1, "two"}}}, "dict");
    defaults().setDoubleForKey(0.25, "ratio");
    defaults().setStringForKey("Grüße", "greeting");
    defaults().setObjectForKey(Date{123}, "when");
    defaults().setObjectForKey(Value::Data{0, 255}, "data");
    ASSERT_TRUE(defaults().synchronize());
    ASSERT_TRUE(std::filesystem::exists(file()));

    defaults().setIntegerForKey(42, "unsynchronized");  // written when the instance ends
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().objectForKey("dict"),
              Value(Value::Dictionary{{"nested", Value::Array{1, "two"}}}));
    EXPECT_EQ(defaults().doubleForKey("ratio"), 0.25);
    EXPECT_EQ(defaults().stringForKey("greeting"), "Grüße");
    EXPECT_EQ(defaults().objectForKey("when"), Value(Date{123}));
    EXPECT_EQ(defaults().objectForKey("data"), Value(Value::Data{0, 255}));
    EXPECT_EQ(defaults().integerForKey("unsynchronized"), 42);
}

TEST_F(UserDefaultsTest, NeverMakesAHomeThatIsGone) {
    std::filesystem::path gone;
    {
        const corvanella::test::TempHome other;
        gone = other.path();
        UserDefaults::resetStandardUserDefaults();
        defaults().setBoolForKey(true, "k");
    }
    EXPECT_FALSE(defaults().synchronize());
    UserDefaults::resetStandardUserDefaults();  // the pending change is dropped, not written
    EXPECT_FALSE(std::filesystem::exists(gone));
}

// The settings in a broken file are not thrown away by the next write: it is kept aside.
TEST_F(UserDefaultsTest, BrokenFileStartsEmptyAndIsKeptAsideForTheNextWrite) {
    const std::string broken = "<plist><dict><key>a</ke";
    home.writeFile("Library/Preferences/com.corvanella.app.plist", broken);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults().hasValueForKey("a"));
    flushLog();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("com.corvanella.app.plist cannot be read"), std::string::npos) << logged;
    EXPECT_NE(logged.find("is kept as com.corvanella.app (unreadable).plist"), std::string::npos)
        << logged;
    defaults().setBoolForKey(true, "fresh");
    ASSERT_TRUE(defaults().synchronize());
    EXPECT_EQ(readDictionaryFromFile(file().string()), (Value::Dictionary{{"fresh", true}}));
    EXPECT_EQ(corvanella::test::TempHome::readFile(home.preferences() /
                                                   "com.corvanella.app (unreadable).plist"),
              broken);
}

TEST_F(UserDefaultsTest, RefusesValuesAListCannotHold) {
    struct Thing : Object {};
    defaults().setIntegerForKey(1, "k");
    EXPECT_FALSE(defaults().setObjectForKey(Value(std::make_shared<Thing>()), "k"));
    EXPECT_FALSE(defaults().setObjectForKey(Value::Array{Value()}, "k"));
    EXPECT_FALSE(defaults().setStringForKey(std::string_view("a\0b", 3), "k"));
    EXPECT_EQ(defaults().integerForKey("k"), 1);
    EXPECT_TRUE(defaults().synchronize());
}

TEST_F(UserDefaultsTest, ConcurrentSettersLoseNothing) {
    constexpr int kThreads = 6, kKeys = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
                defaults().setIntegerForKey(i, key);
                defaults().setObjectForKey(Value::Array{t, i}, "shared");
                if (i % 50 == 0) defaults().synchronize();
                EXPECT_EQ(defaults().integerForKey(key), i);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(defaults().synchronize());
    UserDefaults::resetStandardUserDefaults();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kKeys; ++i)
            EXPECT_EQ(defaults().integerForKey("t" + std::to_string(t) + "-" + std::to_string(i)),
                      i);
    EXPECT_EQ(defaults().arrayForKey("shared")->size(), 2u);
}

}  // namespace
}  // namespace platform::fnd
