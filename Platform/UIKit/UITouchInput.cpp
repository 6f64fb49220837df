/*
 * Queues touch events posted from any thread under a mutex and hands them to UITouchDelivery on
 * the main thread, in posting order. deliverPosted swaps the whole queue out under the lock and
 * delivers outside it, so events posted during delivery wait for the next call.
 */
#include "UIKit/UITouchInput.h"
#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/DispatchMainQueue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITouchDelivery.h"
#include "UIKit/UIWindow.h"

#include <deque>
#include <mutex>

namespace tessel {

namespace {

struct Posted {
    bool keyWindow = false;
    std::weak_ptr<UIWindow> window;
    std::vector<UITouchInputPoint> points;
};

std::mutex& postedMutex()
{
    static auto* m = DispatchShutdown::freedAtUnload(new std::mutex);
    return *m;
}

std::deque<Posted>& posted()
{
    static auto* queue = DispatchShutdown::freedAtUnload(new std::deque<Posted>);
    return *queue;
}

}  // namespace

void UITouchInput::post(const std::shared_ptr<UIWindow>& window, std::vector<UITouchInputPoint> points)
{
    std::lock_guard lock(postedMutex());
    // A null window is recorded as keyWindow, so the key window is looked up at delivery, not at
    // posting.
    posted().push_back(Posted{!window, window, std::move(points)});
}

void UITouchInput::deliverPosted()
{
    DispatchMainQueue::requireMainThread("UITouchInput::deliverPosted");
    std::deque<Posted> batch;
    {
        std::lock_guard lock(postedMutex());
        batch.swap(posted());
    }
    for (const auto& event : batch) {
        // A window that is gone by delivery drops its event.
        auto window = event.keyWindow ? UIApplication::sharedApplication()->keyWindow() : event.window.lock();
        if (window) UITouchDelivery::shared().deliver(*window, event.points);
    }
}

bool UITouchInput::isTouchDown(NSInteger number)
{
    return UITouchDelivery::shared().isTouchDown(number);
}

}  // namespace tessel
