#pragma once

#include <unistd.h>

namespace corvanella::test {

// Waits in real time for work of another thread or process (never for a delay of the program's
// own): true once `done` answers true, false after `seconds`.
template <class Predicate>
bool waitFor(Predicate done, double seconds = 20) {
    for (double waited = 0; waited < seconds; waited += 0.01) {
        if (done()) return true;
        ::usleep(10000);
    }
    return done();
}

}  // namespace corvanella::test
