/*
 * Moves time forward only; a target already passed changes nothing.
 */
#include "app/console/LeapingClock.h"

namespace corvanella::console {

void LeapingClock::leapTo(double seconds) {
    const double ahead = seconds - now();
    if (ahead > 0) leapt_.store(leapt_.load() + ahead);
}

}  // namespace corvanella::console
