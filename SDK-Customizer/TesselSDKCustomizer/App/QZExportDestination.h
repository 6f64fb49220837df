#pragma once
// Where the export chooser's choice sends the bundle. An application that shows the editor carries
// "TesselSDKResources.bundle" beside its program, so the chooser takes either that application's
// folder or the bundle itself, and only where the bundle is the editor's, tool table and all (an
// export re-themes it and writes nothing else); nothing else. A bundle that is a symbolic link is
// written through to the folder it names, the link staying.

#include <optional>
#include <string>

namespace customizer {

inline constexpr const char* kQZCustomizerErrorDomain = "TesselSDKCustomizer";
inline constexpr const char* kQZResourcesBundleName = "TesselSDKResources.bundle";

// Code 2 is no longer given: a choice is a folder of its own, never a tree searched.
enum QZCustomizerErrorCode {
    QZNoResourceFolderFound = 1,
    QZSeveralResourceFoldersFound = 2,
    QZInvalidCustomizationFile = 3
};

struct QZCustomizerError {
    std::string domain = kQZCustomizerErrorDomain;
    int code = 0;
    std::string description;
};

inline constexpr const char* kQZInvalidCustomizationFileText =
    "The customization file you are trying to load appears to be invalid. Please try a different one.";

// The folder the bundle is exported into: the parent of a chosen "TesselSDKResources.bundle"
// folder, or the chosen application's folder itself. A refusal (code 1) says why, with the
// exporter's words where the folder lacks the editor's bundle.
std::optional<std::string> exportFolderForChosenItem(const std::string& chosenItem, QZCustomizerError* error);

// Whether the export chooser accepts the item; a refusal fills the error.
bool isAcceptableExportChoice(const std::string& chosenItem, QZCustomizerError* error);

}  // namespace customizer
