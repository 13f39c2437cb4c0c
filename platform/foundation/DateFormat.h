#pragma once
// Date texts: the fixed English GMT form of HTTP headers, and calendar text in the user's
// locale and time zone (the platform's date formatter with a pattern). Any thread may call
// these.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace platform::fnd {

// "EEE, dd MMM y HH:mm:ss 'GMT'" with English names: "Sun, 06 Nov 1994 08:49:37 GMT".
// Fractions of a second are dropped.
std::string httpDateString(Date date);

// "2026-12-13T19:21:16Z": the UTC moment `seconds` after 1970 in the ISO 8601 form.
std::string iso8601String(std::int64_t seconds);

// Reads that same form; names are matched without regard to case, and the weekday is not
// checked against the date. nullopt for any other text or an impossible date.
std::optional<Date> dateFromHTTPDateString(std::string_view text);

// `date` in the default locale and time zone, by an ICU pattern such as "EEEE, MMM d" or
// "MMM d, y h:mm a". Empty when ICU refuses the pattern.
std::string localDateString(Date date, std::string_view pattern);

// The same for many dates: the formatter and the calendar are made once, which is most of the
// cost of one date's text. One thread at a time.
class LocalDateFormatter {
  public:
    explicit LocalDateFormatter(std::string_view pattern);
    ~LocalDateFormatter();
    LocalDateFormatter(const LocalDateFormatter&) = delete;
    LocalDateFormatter& operator=(const LocalDateFormatter&) = delete;

    // Empty when ICU refused the pattern.
    std::string string(Date date) const;

    // The numbers the patterns "d", "M" and "y" write for the date.
    struct CalendarDay {
        int day = 0, month = 0, year = 0;
        bool operator==(const CalendarDay&) const = default;
    };
    CalendarDay calendarDay(Date date) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::fnd
