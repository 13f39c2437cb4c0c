#pragma once
// Turns Wi-Fi sharing on from the command line, after the start-up steps (which turn a stored
// sharing mode off), the way the settings screen announces a chosen mode; the port is printed
// once the server listens.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace corvanella {

void turnOnSharingAfterStartUp(const std::string& mode, std::optional<std::uint16_t> port,
                               std::ostream& out);

}  // namespace corvanella
