/*
 * Tests date texts three ways. HTTP dates in English and GMT are formatted and parsed against
 * known moments, and any other spelling is refused. HTTP and ISO 8601 texts for fixed and 20,000
 * random moments are compared with what gmtime_r, snprintf and strftime make. Local calendar text
 * is checked through ICU with the default zone and locale set by the fixture.
 */
#include "platform/foundation/DateFormat.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace platform::fnd {
namespace {

TEST(DateFormat, HTTPDatesInEnglishGMT) {
    const std::pair<double, std::string_view> cases[] = {
        {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {784111777.9, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {Date::kReferenceDateUnixSeconds, "Mon, 01 Jan 2001 00:00:00 GMT"},
        {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
        {4102444799, "Thu, 31 Dec 2099 23:59:59 GMT"},
    };
    for (const auto& [unixSeconds, text] : cases) {
        EXPECT_EQ(httpDateString(Date::fromUnixSeconds(unixSeconds)), text);
        const auto parsed = dateFromHTTPDateString(text);
        ASSERT_TRUE(parsed) << text;
        // The text has no fraction, so 784111777.9 parses back to 784111777.
        EXPECT_EQ(parsed->timeIntervalSince1970(), std::floor(unixSeconds)) << text;
    }
    // Parsing ignores letter case and accepts a one-digit day.
    EXPECT_EQ(dateFromHTTPDateString("sun, 6 NOV 1994 08:49:37 GMT"),
              Date::fromUnixSeconds(784111777));
}

// The texts the C library makes of the same moment.
std::tm utcParts(std::int64_t seconds) {
    const auto moment = std::time_t(seconds);
    std::tm parts{};
    ::gmtime_r(&moment, &parts);
    return parts;
}

TEST(DateFormat, TextsOfAMomentAreTheCLibrarysAcrossTheCalendar) {
    std::vector<std::int64_t> moments = {
        0,           -1,           951782400,    951868799,    -30610224001, -30610224000,
        -2203891201, 253402300799, 253402300800, -62167219200, 4107542400,   1734100000};
    // A fixed seed gives the same moments every run, so a failure seen through SCOPED_TRACE can be
    // repeated.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> anySecond(-40'000'000'000, 300'000'000'000);
    for (int i = 0; i < 20'000; ++i) moments.push_back(anySecond(random));
    for (const std::int64_t seconds : moments) {
        SCOPED_TRACE(seconds);
        const std::tm t = utcParts(seconds);
        char http[64];
        std::snprintf(http, sizeof http, "%s, %02d %s %d %02d:%02d:%02d GMT",
                      std::array{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}[t.tm_wday],
                      t.tm_mday,
                      std::array{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                 "Oct", "Nov", "Dec"}[t.tm_mon],
                      t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
        // The added half second must be dropped by flooring: seconds -1 becomes -0.5, which must
        // still print as gmtime_r(-1) does, one second before 1970 rather than at it.
        EXPECT_EQ(httpDateString(Date::fromUnixSeconds(double(seconds) + 0.5)), http);
        char iso[64];
        std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &t);
        EXPECT_EQ(iso8601String(seconds), iso);
    }
}

TEST(DateFormat, HTTPDateParsingRefusesOtherText) {
    // Refused: an empty text, UTC instead of GMT, a trailing space, the dash-separated and asctime
    // forms, 30 February, hour 24, an unknown month or weekday, and missing seconds.
    for (const std::string_view text : {
             "",
             "Sun, 06 Nov 1994 08:49:37 UTC",
             "Sun, 06 Nov 1994 08:49:37 GMT ",
             "Sunday, 06-Nov-94 08:49:37 GMT",
             "Sun Nov  6 08:49:37 1994",
             "Sun, 30 Feb 1994 08:49:37 GMT",
             "Sun, 06 Nov 1994 24:00:00 GMT",
             "Sun, 06 Xyz 1994 08:49:37 GMT",
             "Xyz, 06 Nov 1994 08:49:37 GMT",
             "Sun, 06 Nov 1994 08:49 GMT",
         })
        EXPECT_EQ(dateFromHTTPDateString(text), std::nullopt) << text;
}

class LocalDateFormat : public ::testing::Test {
  protected:
    void SetUp() override {
        // adoptDefault takes ownership of the zone, and both defaults are set again before each
        // test in this fixture.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Paris"));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        ASSERT_TRUE(U_SUCCESS(status));
    }
};

TEST_F(LocalDateFormat, CalendarTextInTheDefaultZoneAndLocale) {
    const Date morning = Date::fromUnixSeconds(784111777);      // 08:49 UTC, 09:49 in Paris
    const Date lateEvening = Date::fromUnixSeconds(784164600);  // 23:30 UTC, Monday in Paris
    EXPECT_EQ(localDateString(morning, "EEEE, MMM d"), "Sunday, Nov 6");
    EXPECT_EQ(localDateString(morning, "MMM d, y h:mm a"), "Nov 6, 1994 9:49 AM");
    // Paris is one hour ahead in November, so 23:30 UTC is 00:30 on the next day.
    EXPECT_EQ(localDateString(lateEvening, "EEEE, MMM d"), "Monday, Nov 7");

    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    // Only the default locale changes, so the same moment now gets German day and month names.
    EXPECT_EQ(localDateString(morning, "EEEE, d. MMMM"), "Sonntag, 6. November");
}

}  // namespace
}  // namespace platform::fnd
