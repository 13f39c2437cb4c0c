#pragma once
// Reads one schema file of the settings bundle (resources/Settings.bundle/<file>.plist) into
// sections of row specifiers. Each "PSGroupSpecifier" starts a section and gives its title, key
// and footer; rows before the first group form a section without a title. A missing or broken
// file reads as no sections. A plain value; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/OPTNSchemaRow.h"
#include "platform/uikit/IndexPath.h"

namespace corvanella {

class OPTNSettingsReader {
  public:
    // The settings bundle the application ships.
    static std::string defaultBundlePath();
    // The file's specifiers as they stand, in order; empty when it cannot be read.
    static platform::fnd::Value::Array preferenceSpecifiersOfFile(const std::string& file,
                                                                  const std::string& bundlePath);

    explicit OPTNSettingsReader(std::string file, std::string bundlePath = defaultBundlePath());

    const std::string& file() const { return file_; }
    const std::string& bundlePath() const { return bundlePath_; }

    std::size_t numberOfSections() const { return sections_.size(); }
    std::size_t numberOfRowsForSection(std::size_t section) const;
    // nullptr outside the sections and rows.
    const OPTNSchemaRow* specifierForIndexPath(const platform::ui::IndexPath& indexPath) const;
    std::optional<platform::ui::IndexPath> indexPathForKey(const std::string& key) const;

    // "" when the section has none.
    std::string titleForSection(std::size_t section) const;
    std::string keyForSection(std::size_t section) const;
    std::string footerTextForSection(std::size_t section) const;

    // An image file of the bundle; none when it does not exist there.
    std::optional<std::string> pathForImageNamed(const std::string& name) const;

  private:
    struct Section {
        std::optional<OPTNSchemaRow> group;
        std::vector<OPTNSchemaRow> rows;
    };
    const Section* section(std::size_t index) const;

    std::string file_;
    std::string bundlePath_;
    std::vector<Section> sections_;
};

}  // namespace corvanella
