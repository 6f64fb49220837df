#pragma once
// The private folder an export works in before anything reaches the bundle:
// "<export folder>/.TesselSDKCustomizerExport-<process id>-XXXXXX", made with mkdtemp inside the
// export folder (one file system, so files and the finished bundle move by rename). "icons" (never
// compressed) and "images" (what the compressor works on) receive the images; the new bundle is
// assembled whole in "TesselSDKResources.bundle" beside them, and the earlier bundle lands there
// when the two are swapped. Removed, with whatever is left in it, when the object goes.
//
// A killed export leaves its folder behind; `sweep` removes those of exports that ended.

#include <memory>
#include <string>

namespace customizer {

class QZExportStaging {
public:
    // Null (with the reason in `error`, naming the export folder) when the folder cannot be made.
    static std::unique_ptr<QZExportStaging> make(const std::string& exportFolder, std::string* error);
    // Removes the staging folders in the export folder whose process no longer runs, and those of
    // versions that put no process id in the name once untouched for a day; nothing else. Where a
    // kill came between the two renames of a swap (file systems that cannot exchange two folders)
    // and left no bundle, the bundle staged there is put in place first, under `bundleName` (the
    // name a link to the bundle leads to).
    static void sweep(const std::string& exportFolder, const std::string& bundleName);

    ~QZExportStaging();
    QZExportStaging(const QZExportStaging&) = delete;
    QZExportStaging& operator=(const QZExportStaging&) = delete;

    const std::string& root() const { return root_; }
    std::string iconsFolder() const { return root_ + "/icons"; }
    std::string imagesFolder() const { return root_ + "/images"; }
    std::string bundleFolder() const;
    // The message with every path inside this folder said as the path in the bundle it stands for
    // (the person chose the export folder and never sees this one).
    std::string inTheBundlesTerms(const std::string& message, const std::string& bundle) const;
    // Where the earlier bundle waits while a swap takes two renames.
    std::string previousBundleFolder() const { return root_ + "/previous.bundle"; }

private:
    explicit QZExportStaging(std::string root) : root_(std::move(root)) {}
    std::string root_;
};

}  // namespace customizer
