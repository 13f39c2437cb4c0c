#pragma once
// Reads the query of a URL's text into its pieces ("name=value"), in order, and answers the
// value of a variable. Pieces are taken as written: nothing is percent-decoded. Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanella {

class URLParser {
  public:
    // Everything after the first "?" that is not leading, split at each "&"; empty pieces are
    // left out. Text without such a "?" has no variables.
    explicit URLParser(std::string_view urlString);

    const std::vector<std::string>& variables() const { return variables_; }
    // The text after "name=" of the first piece that begins so and has a value; none when no
    // piece does (a piece "name=" has no value).
    std::optional<std::string> valueForVariable(std::string_view name) const;

  private:
    std::vector<std::string> variables_;
};

}  // namespace corvanella
