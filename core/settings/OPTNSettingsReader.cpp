/*
 * Loads a settings schema file from the settings bundle and groups its rows into sections for the
 * table. The constructor reads the file's PreferenceSpecifiers array once. Each group row opens a
 * new section, and every other row joins the latest section. Lookups by section, index path or key
 * give null, empty text or none for anything out of range, so the table can ask about any index
 * without checks of its own.
 */
#include "core/settings/OPTNSettingsReader.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

}  // namespace

std::string OPTNSettingsReader::defaultBundlePath() {
    return fnd::Bundle::mainBundle().resourcePath() + "/Settings.bundle";
}

fnd::Value::Array OPTNSettingsReader::preferenceSpecifiersOfFile(const std::string& file,
                                                                 const std::string& bundlePath) {
    // If childPath gives no path, the file does not read as a dictionary, or it has no
    // PreferenceSpecifiers array, the result is empty and the reader has no sections.
    const auto path = fnd::childPath(bundlePath, file + ".plist");
    if (!path) return {};
    const auto schema = fnd::readDictionaryFromFile(*path);
    if (!schema) return {};
    const auto it = schema->find("PreferenceSpecifiers");
    if (it == schema->end() || !it->second.isArray()) return {};
    return *it->second.array();
}

OPTNSettingsReader::OPTNSettingsReader(std::string file, std::string bundlePath)
    : file_(std::move(file)), bundlePath_(std::move(bundlePath)) {
    for (const fnd::Value& entry : preferenceSpecifiersOfFile(file_, bundlePath_)) {
        // Entries that are not dictionaries are skipped.
        if (!entry.isDictionary()) continue;
        OPTNSchemaRow specifier(*entry.dictionary());
        if (specifier.type() == kPSGroupSpecifier) {
            // A group row supplies the section's title, key and footer and is not counted as a
            // row.
            sections_.push_back({std::move(specifier), {}});
            continue;
        }
        // Rows that come before any group get a section with no group, so a schema that starts
        // with a toggle still has a section 0, whose title, key and footer read as empty.
        if (sections_.empty()) sections_.push_back({});
        sections_.back().rows.push_back(std::move(specifier));
    }
}

const OPTNSettingsReader::Section* OPTNSettingsReader::section(std::size_t index) const {
    return index < sections_.size() ? &sections_[index] : nullptr;
}

std::size_t OPTNSettingsReader::numberOfRowsForSection(std::size_t index) const {
    const Section* s = section(index);
    return s ? s->rows.size() : 0;
}

const OPTNSchemaRow* OPTNSettingsReader::specifierForIndexPath(
    const platform::ui::IndexPath& indexPath) const {
    const Section* s = section(indexPath.section);
    // A row past the end of the section, or a section past the end of the list, gives null.
    if (!s || indexPath.row >= s->rows.size()) return nullptr;
    return &s->rows[indexPath.row];
}

std::optional<platform::ui::IndexPath> OPTNSettingsReader::indexPathForKey(
    const std::string& key) const {
    // Scans sections and rows in order, so when keys repeat the first match wins.
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].rows.size(); ++r)
            if (sections_[s].rows[r].key() == key) return platform::ui::IndexPath{s, r};
    return std::nullopt;
}

std::string OPTNSettingsReader::titleForSection(std::size_t index) const {
    const Section* s = section(index);
    // A section with no group or no title gives empty text, which is not localized.
    if (!s || !s->group || s->group->title().empty()) return "";
    return platform::ui::localizedString(s->group->title());
}

std::string OPTNSettingsReader::keyForSection(std::size_t index) const {
    const Section* s = section(index);
    return s && s->group ? s->group->key() : "";
}

std::string OPTNSettingsReader::footerTextForSection(std::size_t index) const {
    const Section* s = section(index);
    if (!s || !s->group || s->group->footerText().empty()) return "";
    return platform::ui::localizedString(s->group->footerText());
}

std::optional<std::string> OPTNSettingsReader::pathForImageNamed(const std::string& name) const {
    const auto path = fnd::childPath(bundlePath_, name);
    // The path is returned only when the file exists, so a missing image gives none rather than a
    // path to nothing.
    if (!path || !fnd::FileManager::fileExistsAtPath(*path)) return std::nullopt;
    return path;
}

}  // namespace corvanella
