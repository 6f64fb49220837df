#pragma once
// tessel_editor's photo read on a thread of its own, while the window and the editor are made on
// the main thread. Whoever ends the program waits for the read: the object joins its thread when it
// goes, whatever path the program takes out. The thread is started by the SDK's owner of threads
// (Dispatch/DispatchShutdown.h), so that the stop at exit waits for a read under way too.

#include "Dispatch/DispatchShutdown.h"
#include "UIKit/UIImage.h"

#include <functional>
#include <memory>
#include <string>

namespace tessel {

namespace tessel_editor {

class PhotoReading {
public:
    // Starts reading the PNG or JPEG file at once.
    explicit PhotoReading(const std::string& path);
    ~PhotoReading();
    PhotoReading(const PhotoReading&) = delete;
    PhotoReading& operator=(const PhotoReading&) = delete;

    // The read has ended (with the photo or without).
    bool done() const;
    // The photo as soon as its size is known, its rows still being decoded (null before that, and
    // for a file that is no image); it may yet fail to be read whole.
    std::shared_ptr<UIImage> started() const;
    // Called on the main queue once the photo has started, and once the read has ended (set on the
    // main thread; null for none).
    void setStartedHandler(std::function<void()> handler);
    void setDoneHandler(std::function<void()> handler);
    // Waits for the read to end: the photo, or null with the reason as EditorHost::readPhoto gives
    // it. Once.
    std::shared_ptr<UIImage> take(std::string* error);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<DispatchShutdown::Thread> thread_;
};

}  // namespace tessel_editor

}  // namespace tessel
