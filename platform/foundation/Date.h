#pragma once
// Stands in for the platform's date: an instant as seconds since the reference date
// (2001-01-01 00:00:00 UTC), the form the stored files keep.

#include <chrono>
#include <compare>

namespace platform::fnd {

struct Date {
    // Seconds between the Unix epoch and the reference date.
    static constexpr double kReferenceDateUnixSeconds = 978307200.0;

    double timeIntervalSinceReferenceDate = 0;

    static Date now();  // wall-clock time, never the run loop's (virtual) clock
    static Date fromUnixSeconds(double seconds) { return {seconds - kReferenceDateUnixSeconds}; }
    double timeIntervalSince1970() const {
        return timeIntervalSinceReferenceDate + kReferenceDateUnixSeconds;
    }
    Date addingSeconds(double seconds) const { return {timeIntervalSinceReferenceDate + seconds}; }

    auto operator<=>(const Date&) const = default;
};

}  // namespace platform::fnd
