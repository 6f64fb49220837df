/*
 * Builds bundles that either look at the live folder (initWithPath) or answer from a snapshot
 * taken by NSBundleContents::read (initWithContents), and resolves resources against whichever the
 * bundle holds. The private find is where the two kinds differ: with contents_ it checks the
 * snapshot's entry set, otherwise it checks the filesystem at call time. pathForResource turns a
 * name and type into a file name and hands find the plain subdirectory first, then each preferred
 * localization's ".lproj" folder. mainBundle keeps one shared bundle under a mutex and rebuilds it
 * whenever the configured main bundle path changes.
 */
#include "Foundation/NSBundle.h"
#include "Dispatch/DispatchShutdown.h"

#include "Foundation/PlatformSettings.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace tessel {

namespace fs = std::filesystem;

void NSBundle::initWithPath(std::string path)
{
    path_ = std::move(path);
    info_ = Value::fromPropertyListFile((fs::path(path_) / "Info.plist").string());
    // A missing, unparsable or non-dictionary Info.plist becomes an empty dictionary, so keyed
    // reads such as developmentLocalization and bundleIdentifier index a dictionary.
    if (!info_.isDictionary()) info_ = Value::dictionary();
}

void NSBundle::initWithContents(std::string path, NSBundleContents contents)
{
    path_ = std::move(path);
    contents_ = std::move(contents);
    const auto info = contents_->files.find("Info.plist");
    if (info != contents_->files.end())
        info_ = Value::fromPropertyList(info->second->data(), info->second->size());
    else if (contents_->entries.count("Info.plist"))  // too large to keep
        info_ = Value::fromPropertyListFile((fs::path(path_) / "Info.plist").string());
    if (!info_.isDictionary()) info_ = Value::dictionary();
}

std::shared_ptr<NSBundle> NSBundle::bundleWithContentsOfPath(const std::string& path, std::size_t largestFile,
                                                             std::size_t budget)
{
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) return nullptr;
    std::optional<NSBundleContents> contents = NSBundleContents::read(path, largestFile, budget);
    // A folder that cannot be snapshotted, whether unreadable or replaced on every attempt, still
    // yields a bundle, but one whose lookups see later changes at the path.
    if (!contents) return bundleWithPath(path);
    return NSObject::create<NSBundle>(&NSBundle::initWithContents, path, std::move(*contents));
}

std::shared_ptr<const std::vector<std::uint8_t>> NSBundle::keptContentsOfFile(const std::string& path) const
{
    if (!contents_) return nullptr;
    // Keys of files are relative to the bundle folder, so both sides are normalized first:
    // "/b/./x.png" against "/b" gives "x.png". A path outside the bundle gives a ".."-led result,
    // which no key matches.
    const std::string relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(path_).lexically_normal()).string();
    const auto found = contents_->files.find(relative);
    return found == contents_->files.end() ? nullptr : found->second;
}

std::shared_ptr<NSBundle> NSBundle::mainBundle()
{
    static std::mutex mutex;
    static auto& bundle =
        *DispatchShutdown::freedAtUnload(new std::shared_ptr<NSBundle>);  // a plugin unloaded frees it
    std::lock_guard lock(mutex);
    std::string path = PlatformSettings::mainBundlePath();
    // The cached bundle is replaced when the configured path differs from its own; callers still
    // holding the old shared_ptr keep that bundle.
    if (!bundle || bundle->bundlePath() != path) {
        bundle = NSObject::create<NSBundle>(&NSBundle::initWithPath, path);
        DispatchShutdown::emptiedAtUnload(bundle);
    }
    return bundle;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) return nullptr;
    return NSObject::create<NSBundle>(&NSBundle::initWithPath, path);
}

std::string NSBundle::developmentLocalization() const
{
    std::string region = info_["CFBundleDevelopmentRegion"].stringValue();
    // Example: an Info.plist without CFBundleDevelopmentRegion gives "" here and so "en".
    return region.empty() ? "en" : region;
}

std::vector<std::string> NSBundle::localizations() const
{
    std::vector<std::string> out;
    if (contents_) {
        // folders holds nested folders too; the '/' test keeps top-level ones only, so "en.lproj"
        // gives "en" and "x/fr.lproj" gives nothing.
        for (const std::string& folder : contents_->folders)
            if (folder.find('/') == std::string::npos && fs::path(folder).extension() == ".lproj")
                out.push_back(fs::path(folder).stem().string());
        return out;  // sorted: the set is
    }
    std::error_code ec;
    // The error_code forms make an unreadable folder yield an empty list instead of throwing; the
    // walk stops at the first error.
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".lproj" && it->is_directory(ec)) out.push_back(p.stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> NSBundle::preferredLocalizationsFromArray(const std::vector<std::string>& localizations,
                                                                   const std::vector<std::string>& preferences,
                                                                   const std::string& developmentLocalization)
{
    std::vector<std::string> out;
    // Adds a candidate only when the bundle has it and it is not listed yet, so repeats across
    // preferences collapse.
    auto add = [&](const std::string& l) {
        if (std::find(localizations.begin(), localizations.end(), l) != localizations.end() &&
            std::find(out.begin(), out.end(), l) == out.end())
            out.push_back(l);
    };
    for (const auto& preferred : preferences) {
        size_t before = out.size();
        add(preferred);
        std::string underscored = preferred;
        std::replace(underscored.begin(), underscored.end(), '-', '_');
        add(underscored);
        // The language-only fallback runs only when neither exact spelling matched. Example:
        // localizations {"en","pt","pt_BR"}, preferences {"pt-BR","pt-PT"}, development "en":
        // "pt-BR" adds "pt_BR"; "pt-PT" matches neither spelling, so "pt" is added; then "en",
        // giving {"pt_BR","pt","en"}.
        if (out.size() == before) add(preferred.substr(0, preferred.find_first_of("-_")));
    }
    if (!developmentLocalization.empty()) add(developmentLocalization);
    return out;
}

std::vector<std::string> NSBundle::preferredLocalizations() const
{
    return preferredLocalizationsFromArray(localizations(), PlatformSettings::preferredLanguages(),
                                           developmentLocalization());
}

std::optional<std::string> NSBundle::find(const std::string& directory, const std::string& file) const
{
    fs::path p = fs::path(path_) / directory / file;
    if (contents_) {
        // What the folder held when the bundle was made, whatever is at the path now.
        const std::string relative = (fs::path(directory) / file).lexically_normal().string();
        if (contents_->entries.count(relative)) return p.lexically_normal().string();
        return std::nullopt;
    }
    std::error_code ec;
    if (fs::exists(p, ec)) return p.lexically_normal().string();
    return std::nullopt;
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                     const std::string& subdirectory) const
{
    if (name.empty()) return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    // A copy outside any ".lproj" wins over every localized copy.
    if (auto p = find(subdirectory, file)) return p;
    for (const auto& l : preferredLocalizations())
        if (auto p = find((fs::path(l + ".lproj") / subdirectory).string(), file)) return p;
    return std::nullopt;
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                     const std::string& subdirectory,
                                                     const std::string& localization) const
{
    // An empty localization falls back to the search across preferred localizations.
    if (localization.empty()) return pathForResource(name, type, subdirectory);
    if (name.empty()) return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    return find((fs::path(localization + ".lproj") / subdirectory).string(), file);
}

}  // namespace tessel
