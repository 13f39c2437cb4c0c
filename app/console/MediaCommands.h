#pragma once
// The console's commands for the media players: a finger on a slider's thumb and on a
// count-down picker's wheels, and the system's part that no finger on the screen plays: a phone
// call that takes the sound over, headphones plugged in or pulled out, and the lock screen with
// the buttons it offers and what it shows of the sound playing. Main thread only.

#include <string>

#include "app/console/CommandRunner.h"

namespace corvanella::console {

// `slide "NAME" VALUE [SECONDS]`: touch down on the thumb, move it to VALUE (the nearest end of
// the slider beyond it) in steps over SECONDS while the run loop runs, else at once, touch up.
CommandOutcome slide(const Command& command);
// A finger on a named view moves sideways by the command's value.
CommandOutcome drag(const Command& command);
// `turn "NAME" H:MM`: the picker's wheels turned to the count-down (at least a minute).
CommandOutcome turn(const Command& command);
// `call begin|end`: an interruption begins; it ends with leave to resume playing.
CommandOutcome phoneCall(const Command& command);
// `headphones plug|unplug`: the sound's route changes.
CommandOutcome headphones(const Command& command);
// `lock-screen BUTTON [SECONDS]`: a button of the lock screen pressed (or held, or its position
// bar dragged). A button reaches the application through the remote command it gave a target and
// enabled, else as a remote-control event while the application receives them; a button that
// reaches it neither way is not shown, and pressing it is an error.
CommandOutcome pressOnLockScreen(const Command& command);

// What the lock screen shows, as the application wrote it (the now-playing information), and
// the buttons it offers:
//
//   lock-screen
//   title "Song"                     the information's texts, those written
//   artist "Artist"
//   album "Album"
//   artwork                          a picture was given
//   elapsed 12.00 duration 180.00 rate 1.00
//   queue 2 of 10                    the position in the queue, from 1
//   buttons play pause next          the buttons it offers (see pressOnLockScreen)
//                                    a blank line ends it
//
// "nothing playing" stands for the information while none was written.
std::string lockScreenText();

}  // namespace corvanella::console
