/*
 * Keeps boolean preferences in a map that is read once at construction and written whole on every
 * set. Reading keeps only keys in the [Defaults] section. It skips blank lines and lines starting
 * with # or ;. The write is rebuilt from the map alone, so comments and other sections vanish at
 * the first save.
 */
#include "App/QZUserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Model/QZFileOperations.h"
#include "Model/QZLeftovers.h"
#include "Render/QZDataHome.h"

namespace fs = std::filesystem;

namespace customizer {

namespace {

constexpr const char* kSection = "[Defaults]";

std::optional<std::string> configHome()
{
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    const std::optional<std::string> home = QZHomeFolder();
    if (!home) return std::nullopt;
    return (fs::path(*home) / ".config").string();
}

std::string trimmed(const std::string& text)
{
    // Trimming the carriage return lets files with CRLF endings parse.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string QZUserDefaults::defaultPath()
{
    const std::optional<std::string> home = configHome();
    if (!home) return {};
    return (fs::path(*home) / "TesselSDKCustomizer" / "preferences.ini").string();
}

QZUserDefaults::QZUserDefaults() : QZUserDefaults(defaultPath()) {}

QZUserDefaults::QZUserDefaults(std::string path) : path_(std::move(path))
{
    read();
}

bool QZUserDefaults::boolForKey(const std::string& key) const
{
    const auto found = values_.find(key);
    return found != values_.end() && found->second;
}

bool QZUserDefaults::setBoolForKey(const std::string& key, bool value)
{
    values_[key] = value;
    return write();
}

void QZUserDefaults::read()
{
    if (path_.empty()) return;
    // What writes killed before their end left beside the file goes with the start that reads it.
    QZSweepLeftoverFiles(QZParentFolder(path_), {QZHiddenPrefixFor(path_)});
    std::ifstream in(path_);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // Any header switches reading on or off, so keys before the first header are dropped.
        if (line[0] == '[') {
            inSection = line == kSection;
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        const std::string value = trimmed(line.substr(equals + 1));
        // "x = 1" stores true and "x = yes" stores false. A repeated key keeps its last value.
        values_[trimmed(line.substr(0, equals))] = value == "true" || value == "1";
    }
}

bool QZUserDefaults::write() const
{
    if (path_.empty()) return false;
    std::error_code error;
    // A failure to make the folder is ignored here; the atomic write then fails and returns false.
    fs::create_directories(fs::path(path_).parent_path(), error);
    std::ostringstream text;
    text << kSection << '\n';
    for (const auto& [key, value] : values_) text << key << '=' << (value ? "true" : "false") << '\n';
    return QZWriteFileAtomically(path_, text.str(), nullptr);
}

}  // namespace customizer
