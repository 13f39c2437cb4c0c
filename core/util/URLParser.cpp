/*
 * Splits a URL's query into its pieces and finds a variable's value by a linear scan over them,
 * where the first match wins.
 */
#include "core/util/URLParser.h"

#include <algorithm>

namespace corvanella {

namespace {

// Moves past the separators "&" and "?", as the pieces are read.
void skipSeparators(std::string_view text, std::size_t& position) {
    while (position < text.size() && (text[position] == '&' || text[position] == '?')) ++position;
}

}  // namespace

URLParser::URLParser(std::string_view urlString) {
    std::size_t position = 0;
    skipSeparators(urlString, position);
    // Leading separators were skipped above, so a "?" at the very start does not open a query;
    // with no later "?", position becomes the end and nothing is read.
    position = std::min(urlString.find('?', position), urlString.size());
    while (true) {
        skipSeparators(urlString, position);
        if (position == urlString.size()) break;
        const std::size_t end = std::min(urlString.find('&', position), urlString.size());
        variables_.emplace_back(urlString.substr(position, end - position));
        position = end;
    }
}

std::optional<std::string> URLParser::valueForVariable(std::string_view name) const {
    for (const auto& variable : variables_)
        if (variable.size() > name.size() + 1 && variable.starts_with(name) &&
            variable[name.size()] == '=')
            return variable.substr(name.size() + 1);
    return std::nullopt;
}

}  // namespace corvanella
