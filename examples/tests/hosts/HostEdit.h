// The editor as a host outside the tree embeds it, stopped at one moment of an edit so that the
// host can return from main there (see exit_host.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tessel {
class UIWindow;
class UIViewController;
class QZSDKViewController;
class QZPhotoEditorControllerDelegate;
}  // namespace tessel

// What the edit made, handed to a host that keeps it itself (in statics, say) at the moment.
struct EditObjects {
    std::shared_ptr<tessel::UIWindow> window;
    std::shared_ptr<tessel::UIViewController> root;
    std::shared_ptr<tessel::QZSDKViewController> editor;
    std::shared_ptr<tessel::QZPhotoEditorControllerDelegate> delegate;
};

// moment: "after-init" (right after initWithImage, nothing presented), "before" (right after
// presenting: the photo not yet laid out), "laid-out" (the loop turned in real time for
// 0.1-0.6 s, the photo's first GL work anywhere on its way), "in-tool" (a slider just dragged, its
// previews under way), "after-done" (the full-size replay under way) or "after-cancel". With `output`, Done
// waits for the replay and writes it there. With `temporaryDelegate`, the delegate is a temporary
// the editor cannot keep. With `exitThere`, std::exit(0) at the moment (the editor and everything
// else of main's left as they are). `keep`, when given, is handed the window, root, editor and
// delegate just before the moment ends the edit. 0 when the moment was reached (and the output
// written), else 1.
int editUntil(const std::string& moment, const std::string& photo, const std::string& output, bool temporaryDelegate,
              bool exitThere = false, const std::function<void(const EditObjects&)>& keep = {});
