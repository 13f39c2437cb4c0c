#pragma once
// How code below the shell reaches code above it. The lower side names what it needs as an
// abstract class in this folder; the shell installs the object that answers it at start-up (a
// test may install its own) and takes it out before that object goes. Until one is installed,
// `installed()` is nullptr and the caller goes without, as it would before the program is up.
// Install on the main thread; `installed()` may be read from any thread.

#include <atomic>

namespace corvanella {

template <class Calls>
class Hook {
  public:
    static void install(Calls* calls) { slot().store(calls); }
    static Calls* installed() { return slot().load(); }

  private:
    static std::atomic<Calls*>& slot() {
        static std::atomic<Calls*> calls{nullptr};
        return calls;
    }
};

}  // namespace corvanella
