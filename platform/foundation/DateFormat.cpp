/*
 * Writes and reads dates as text. HTTP dates and ISO 8601 UTC strings are written by hand from
 * calendar fields that std::chrono derives, for years 1000 to 9999, and through gmtime_r with
 * snprintf or strftime outside that range. HTTP dates are parsed by small readers that each
 * advance one shared index and fail on any mismatch, with timegm turning the fields into seconds.
 * Local formatting goes through an ICU SimpleDateFormat and Calendar held by LocalDateFormatter.
 */
#include "platform/foundation/DateFormat.h"

#include <strings.h>
#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform::fnd {

namespace {

constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads a run of 1 to `maxDigits` digits at `at`, then moves past it.
std::optional<int> readNumber(std::string_view text, std::size_t& at, std::size_t maxDigits) {
    // Stops after maxDigits, leaving further digits for the next reader: "123" with two digits
    // allowed gives 12 and leaves `at` on the "3".
    std::size_t digits = 0;
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < maxDigits) {
        value = value * 10 + (text[at++] - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

bool readLiteral(std::string_view text, std::size_t& at, std::string_view literal) {
    // On a mismatch `at` stays where it was; at the end of the text substr gives an empty view,
    // which never equals a non-empty literal.
    if (text.substr(at, literal.size()) != literal) return false;
    at += literal.size();
    return true;
}

// The index of the three-letter name at `at` in `names`, matched without regard to case.
template <std::size_t N>
std::optional<int> readName(std::string_view text, std::size_t& at,
                            const std::array<const char*, N>& names) {
    // The length check keeps strncasecmp inside the view, which need not be terminated; "sun" and
    // "SUN" both give 0.
    if (at + 3 > text.size()) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) {
        if (::strncasecmp(text.data() + at, names[i], 3) == 0) {
            at += 3;
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The calendar fields of a UTC moment, worked out without the C library's time-zone lock and
// written without a format string: long listings write two dates per entry.
struct UTCFields {
    int year;
    unsigned month;  // 1 to 12
    unsigned day;
    unsigned weekday;  // 0 is Sunday
    unsigned hour;
    unsigned minute;
    unsigned second;
};

// floor rounds toward the past, so the time of day stays between 0 and 86399 for negative seconds
// too: -1 gives 1969-12-31 23:59:59, weekday 3.
UTCFields utcFields(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds moment{std::chrono::seconds(seconds)};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    return {int(date.year()),
            unsigned(date.month()),
            unsigned(date.day()),
            weekday(day).c_encoding(),
            unsigned(time.hours().count()),
            unsigned(time.minutes().count()),
            unsigned(time.seconds().count())};
}

// Years of four digits, which every form writes alike.
constexpr std::int64_t kFirstFourDigitSecond = -30610224000;  // 1000-01-01T00:00:00Z
constexpr std::int64_t kLastFourDigitSecond = 253402300799;   // 9999-12-31T23:59:59Z

// Inside this range fourDigits writes exactly four digits; outside it the C library path writes
// the year.
bool hasFourDigitYear(std::int64_t seconds) {
    return seconds >= kFirstFourDigitSecond && seconds <= kLastFourDigitSecond;
}

// Only for 0 to 99: 7 gives "07".
char* twoDigits(char* at, unsigned value) {
    *at++ = char('0' + value / 10);
    *at++ = char('0' + value % 10);
    return at;
}

char* fourDigits(char* at, int value) {
    // 1994 gives "19" then "94".
    at = twoDigits(at, unsigned(value) / 100);
    return twoDigits(at, unsigned(value) % 100);
}

char* timeOfDay(char* at, const UTCFields& fields) {
    at = twoDigits(at, fields.hour);
    *at++ = ':';
    at = twoDigits(at, fields.minute);
    *at++ = ':';
    return twoDigits(at, fields.second);
}

}  // namespace

std::string httpDateString(Date date) {
    // floor, not truncation, keeps instants before 1970 in the right second: -0.5 becomes -1, and
    // 1.9 becomes 1.
    const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    if (hasFourDigitYear(seconds)) {
        const UTCFields fields = utcFields(seconds);
        // Holds the 29 characters of a form such as "Sun, 06 Nov 1994 08:49:37 GMT".
        char text[32];
        char* at = text;
        at = std::copy_n(kDays[fields.weekday], 3, at);
        *at++ = ',';
        *at++ = ' ';
        at = twoDigits(at, fields.day);
        *at++ = ' ';
        at = std::copy_n(kMonths[fields.month - 1], 3, at);
        *at++ = ' ';
        at = fourDigits(at, fields.year);
        *at++ = ' ';
        at = timeOfDay(at, fields);
        at = std::copy_n(" GMT", 4, at);
        return std::string(text, at);
    }
    // Years outside 1000 to 9999 go through gmtime_r and snprintf, which writes the year with no
    // padding.
    std::tm t{};
    ::gmtime_r(&seconds, &t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %d %02d:%02d:%02d GMT", kDays[t.tm_wday],
                  t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

std::string iso8601String(std::int64_t seconds) {
    if (hasFourDigitYear(seconds)) {
        const UTCFields fields = utcFields(seconds);
        char text[24];
        char* at = fourDigits(text, fields.year);
        *at++ = '-';
        at = twoDigits(at, fields.month);
        *at++ = '-';
        at = twoDigits(at, fields.day);
        *at++ = 'T';
        at = timeOfDay(at, fields);
        *at++ = 'Z';
        return std::string(text, at);
    }
    const auto moment = std::time_t(seconds);
    std::tm parts{};
    ::gmtime_r(&moment, &parts);
    char text[48];
    // strftime answers 0 when the text does not fit, which gives an empty string.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts));
}

std::optional<Date> dateFromHTTPDateString(std::string_view text) {
    // Only the exact form is taken: names in any case, a day of one or two digits, a year of up to
    // five, "GMT" and nothing after it. The weekday is read but never checked against the date.
    std::size_t at = 0;
    std::tm t{};
    if (!readName(text, at, kDays) || !readLiteral(text, at, ", ")) return std::nullopt;
    const auto day = readNumber(text, at, 2);
    if (!day || !readLiteral(text, at, " ")) return std::nullopt;
    const auto month = readName(text, at, kMonths);
    if (!month || !readLiteral(text, at, " ")) return std::nullopt;
    const auto year = readNumber(text, at, 5);
    if (!year || !readLiteral(text, at, " ")) return std::nullopt;
    const auto hour = readNumber(text, at, 2);
    if (!hour || !readLiteral(text, at, ":")) return std::nullopt;
    const auto minute = readNumber(text, at, 2);
    if (!minute || !readLiteral(text, at, ":")) return std::nullopt;
    const auto second = readNumber(text, at, 2);
    if (!second || !readLiteral(text, at, " GMT") || at != text.size()) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    t.tm_mday = *day;
    t.tm_mon = *month;
    t.tm_year = *year - 1900;
    t.tm_hour = *hour;
    t.tm_min = *minute;
    t.tm_sec = *second;
    // Example: "Sun, 31 Feb 2021 00:00:00 GMT" comes back from timegm as 3 March, so tm_mday 3
    // differs from 31 and the date is refused; a day of 0 is refused the same way.
    const std::time_t seconds = ::timegm(&t);
    // timegm carries a day past the month's end into the next month: refuse such dates.
    if (t.tm_mday != *day || t.tm_mon != *month) return std::nullopt;
    return Date::fromUnixSeconds(static_cast<double>(seconds));
}

// Builds a new formatter on each call; a kept LocalDateFormatter formats many dates with one
// pattern.
std::string localDateString(Date date, std::string_view pattern) {
    return LocalDateFormatter(pattern).string(date);
}

struct LocalDateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> formatter;
    std::unique_ptr<icu::Calendar> calendar;
};

LocalDateFormatter::LocalDateFormatter(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(
            icu::StringPiece(pattern.data(), static_cast<std::int32_t>(pattern.size()))),
        status);
    // A pattern ICU refuses leaves no formatter, and string() then answers an empty string; a
    // failed calendar likewise makes calendarDay() answer an empty CalendarDay.
    if (U_SUCCESS(status)) impl_->formatter = std::move(formatter);
    status = U_ZERO_ERROR;
    impl_->calendar.reset(icu::Calendar::createInstance(status));
    if (U_FAILURE(status)) impl_->calendar.reset();
}

LocalDateFormatter::~LocalDateFormatter() = default;

std::string LocalDateFormatter::string(Date date) const {
    if (!impl_->formatter) return {};
    icu::UnicodeString text;
    // ICU takes milliseconds since the Unix epoch.
    impl_->formatter->format(date.timeIntervalSince1970() * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

LocalDateFormatter::CalendarDay LocalDateFormatter::calendarDay(Date date) const {
    if (!impl_->calendar) return {};
    UErrorCode status = U_ZERO_ERROR;
    auto& calendar = *impl_->calendar;
    calendar.setTime(date.timeIntervalSince1970() * 1000.0, status);
    // UCAL_MONTH counts from 0, hence + 1; status collects a failure of any of the three reads,
    // which then gives an empty CalendarDay.
    const CalendarDay day{calendar.get(UCAL_DATE, status), calendar.get(UCAL_MONTH, status) + 1,
                          calendar.get(UCAL_YEAR, status)};
    return U_SUCCESS(status) ? day : CalendarDay{};
}

}  // namespace platform::fnd
