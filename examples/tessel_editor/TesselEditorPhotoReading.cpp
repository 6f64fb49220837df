/*
 * Reads a photo on a thread of its own while the main thread keeps running. The worker fills a
 * shared State under its mutex and posts the started and done handlers to the main queue. The main
 * thread polls done() and started(), then take() joins the worker and hands over the photo or the
 * reason.
 */
#include "TesselEditorPhotoReading.h"

#include "TesselEditorHost.h"

#include "Dispatch/Dispatch.h"

#include <mutex>

namespace tessel {

namespace tessel_editor {

// Held by shared_ptr so that blocks queued on the main queue keep it alive after the PhotoReading
// is gone.
struct PhotoReading::State {
    mutable std::mutex mutex;
    bool done = false;
    std::shared_ptr<UIImage> started, photo;
    std::string error;
    // Main thread only.
    std::function<void()> startedHandler, doneHandler;
};

PhotoReading::PhotoReading(const std::string& path) : state_(std::make_shared<State>())
{
    thread_ = DispatchShutdown::startThread([state = state_, path] {
        // Runs one of the handlers on the main queue, which also wakes the main thread's wait for
        // events.
        auto callOnMain = [&state](std::function<void()> State::*handler) {
            // The block captures the member pointer, not the function, so a handler cleared before
            // the block runs is skipped.
            dispatch_async(dispatch_get_main_queue(), [state, handler] {
                if ((*state).*handler) ((*state).*handler)();
            });
        };
        std::string error;
        std::shared_ptr<UIImage> photo =
            EditorHost::readPhoto(path, &error, [&](const std::shared_ptr<UIImage>& started) {
                {
                    std::lock_guard lock(state->mutex);
                    state->started = started;
                }
                callOnMain(&State::startedHandler);
            });
        {
            std::lock_guard lock(state->mutex);
            state->photo = std::move(photo);
            state->error = std::move(error);
            state->done = true;
        }
        callOnMain(&State::doneHandler);
    });
}

PhotoReading::~PhotoReading()
{
    // Cleared first, so blocks already queued on the main queue find nothing to call.
    state_->startedHandler = nullptr;
    state_->doneHandler = nullptr;
    DispatchShutdown::join(thread_);
}

bool PhotoReading::done() const
{
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

std::shared_ptr<UIImage> PhotoReading::started() const
{
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

void PhotoReading::setStartedHandler(std::function<void()> handler)
{
    state_->startedHandler = std::move(handler);
}

void PhotoReading::setDoneHandler(std::function<void()> handler)
{
    state_->doneHandler = std::move(handler);
}

std::shared_ptr<UIImage> PhotoReading::take(std::string* error)
{
    // After the join the photo and error are final; the photo is moved out, so a second take
    // answers null.
    DispatchShutdown::join(thread_);
    std::lock_guard lock(state_->mutex);
    if (!state_->photo && error) *error = state_->error;
    return std::move(state_->photo);
}

}  // namespace tessel_editor

}  // namespace tessel
