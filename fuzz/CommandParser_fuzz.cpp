// Console lines as anyone may type or pipe them; and any text, quoted, must read back as it
// stands.

#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "app/console/CommandParser.h"

namespace console = corvanella::console;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    console::parseCommandLine(text);
    const auto typed = console::parseCommandLine("type " + console::quoteText(text));
    if (!typed.command || typed.command->verb != console::Command::Verb::Type ||
        typed.command->text != text)
        std::abort();
    return 0;
}
