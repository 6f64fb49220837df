#pragma once
// tessel_editor's host: a plain application that opens the editor on one photo and takes what its
// delegate hears. A window with a root controller of its own presents the editor (not animated);
// a replay context made from the editor's session at start renders the edits on the full-size
// photo once Done closes the session. Main thread only; also used in-process by the tests.

#include "TesselEditorQuickLaunch.h"

#include "TesselSDK/shell/QZPhotoEditorContext.h"
#include "TesselSDK/shell/QZPhotoEditorController.h"
#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDKFoundation/QZProgressHUDView.h"

#include "UIKit/UIImage.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessel {

namespace tessel_editor {

enum class Device { Phone, Tablet };

// Phone: 320 x 568 points; tablet: 768 x 1024; system "7.0", portrait; `scale` pixels per point
// (the screenshots' and the window's, never the edited photo's).
void configureDevice(Device device, float scale = 2);

// Where the editor keeps its content and which content service it asks: tessel_editor's
// --content-root and --server.
struct ContentOptions {
    // The content store, downloaded packs and the editor's user defaults live here; made when
    // missing. None: defaultContentRoot().
    std::optional<std::string> contentRoot;
    // The content service's root, as tessel_content --server takes it (isContentServiceRoot).
    std::optional<std::string> server;
};

// $TESSEL_SANDBOX_ROOT when set (tests), else $XDG_DATA_HOME/Tessel when that is an absolute path,
// else ~/.local/share/Tessel.
std::string defaultContentRoot();
// An http or https URL with a host.
bool isContentServiceRoot(const std::string& url);
// Runs before anything reads a standard directory: the root made and taken as the sandbox, the
// content store, translations and defaults opened afresh there on next use; with a server, its
// root and tessel_content's API key, a loopback server counting as reachable. False, with the
// reason, when the root cannot be made (nothing else changes then).
bool applyContentOptions(const ContentOptions& options, std::string* error);

class EditorHost : public QZPhotoEditorControllerDelegate, public std::enable_shared_from_this<EditorHost> {
public:
    enum class Outcome { Editing, Finished, Cancelled };

    // The photo from a PNG or JPEG file; null with the reason when it cannot be read. With
    // `started`, the photo is handed there as soon as its size is known, its rows still being
    // decoded (UIImage::imageWithContentsOfFile).
    static std::shared_ptr<UIImage> readPhoto(
        const std::string& path, std::string* error,
        const std::function<void(const std::shared_ptr<UIImage>&)>& started = {});

    // The clock the editor runs on: the real one (a window), or the virtual one a script moves.
    enum class Clock { Real, Script };
    // A window with a root controller presenting the editor on the photo (opened on the quick
    // launch's tool or pack when one is given); null with the reason when the editor cannot be
    // made. Cancel asks first once a tool has been applied. On Clock::Script virtual time is on
    // before the editor opens: what it starts as it opens (its entrance, a message card coming in)
    // then runs on the clock the script's waits move. Begun on the real clock, it would lie as far
    // ahead of the script's clock as the process is old, and a card still "coming in" takes every
    // touch meanwhile.
    // The content service's message cards are for a person; MessageCards::NotShown opens the
    // editor without one (the built-in script, which nobody wrote or watches), leaving it due for
    // the next editor a person uses.
    enum class MessageCards { Shown, NotShown };
    static std::shared_ptr<EditorHost> open(const std::shared_ptr<UIImage>& photo, std::string* error,
                                            Clock clock = Clock::Real, const QuickLaunch& launch = {},
                                            MessageCards cards = MessageCards::Shown);
    // As open, for a host still reading the photo: the editor shows at once, the wheel turning
    // and Done off until receivePhoto hands the photo over (Cancel and a set-up failure's alert
    // work meanwhile).
    static std::shared_ptr<EditorHost> openAwaitingPhoto(std::string* error, Clock clock = Clock::Real,
                                                         const QuickLaunch& launch = {});
    // The photo of a host opened awaiting it, still being read: the editor scales and shows it as
    // its rows come (Done stays off until the scaled photo is whole). Main thread; once, before
    // receivePhoto.
    void previewPhoto(const std::shared_ptr<UIImage>& photo);
    // The photo of a host opened awaiting it, once, whole: the editor scales and shows it (unless
    // previewPhoto gave it already), and the full-size replay is made on it. Main thread.
    void receivePhoto(const std::shared_ptr<UIImage>& photo);
    ~EditorHost() override;
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Runs the main queue until every block queued on the GPU and CPU queues so far has run and the
    // main queue has nothing left, however long that work takes while blocks complete; the clock
    // does not move. A queue that completes no block for queueStallLimit() (60 s) ends the program
    // with status 1, naming it (TesselSDK/script/TesselScriptQueueWatch.h). It also
    // waits, in real time and at most 90 s, until no pack's archive is downloading: false when that
    // work did not finish. The content update the editor starts runs behind it, never waited for.
    static bool settle();

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    const std::shared_ptr<QZSDKViewController>& editor() const { return editor_; }
    Outcome outcome() const { return outcome_; }
    // After Finished: the edits replayed on the full-size photo, or the photo itself when the
    // session recorded nothing; null until the replay has delivered (waitForResult waits for it:
    // settle() can return before, as the delivery starts on a thread of its own), and null for good
    // when the replay failed.
    const std::shared_ptr<UIImage>& result() const { return result_; }
    // Where the full-size replay stands after Finished: it is working until it delivers the
    // edited photo or reports that it failed (it delivered nothing for an edited session, or it
    // was cancelled). Failed before Finished: nothing is rendered then.
    enum class Delivery { Working, Delivered, Failed };
    Delivery delivery() const;
    // After Finished: calls `turn` (one turn of the host's loop) for as long as the replay is
    // working, however long it takes while the GPU and CPU queues complete blocks (a stuck one
    // ends the program as settle() says); answers the result, null when the replay failed.
    std::shared_ptr<UIImage> waitForResult(const std::function<void()>& turn);
    // The same, each turn a settle(): for a host with no loop of its own (a script's).
    std::shared_ptr<UIImage> waitForResult();
    // From Done until the host closes: the shell's progress HUD over the photo, at the window's
    // centre, above the editor (null before Done).
    const std::shared_ptr<QZProgressHUDView>& progressView() const { return progressView_; }
    // After the result: the editor and its GPU memory go (the window keeps its last picture, the
    // progress over the photo, until close()), then the result is written to `path` in the format
    // its name says (UIImageWriteToFile: *composited when a JPEG's transparency was laid over
    // white); false with the reason when it cannot be.
    bool writeResult(const std::string& path, std::string* error, bool* composited = nullptr);
    // The same to the first of name(1) ... name(count) that nothing holds, never over a file, only
    // the finished file taking the name (UIImageWriteToNewFile): that name, or empty with the reason.
    std::string writeResultAsNew(const std::function<std::string(int)>& name, int count, std::string* error,
                                 bool* composited = nullptr);
    // The full-size replay of the session (null when none could be made).
    const std::shared_ptr<QZPhotoEditorContext>& context() const { return context_; }
    // The editor gone (dismissed, released) and the queues drained: nothing of it runs after this.
    void close();
    // The window's close button: true when the editor may end now. With changes to lose (an
    // applied edit, or a change made in the open tool: QZSDKViewController::hasChangesToLose) it
    // asks first, as Cancel does, and answers false; retaking the photo there then cancels as
    // Cancel's Retake Photo does.
    bool requestClose();

    void photoEditorFinishedWithImage(QZSDKViewController* editor, std::shared_ptr<UIImage> image) override;
    void photoEditorCanceled(QZSDKViewController* editor) override;

    struct Key {};
    explicit EditorHost(Key) {}

private:
    static std::shared_ptr<EditorHost> openWith(const std::shared_ptr<UIImage>& photo, std::string* error,
                                                Clock clock, const QuickLaunch& launch, MessageCards cards);
    // The full-size replay of the session on the photo.
    void makeReplay(const std::shared_ptr<UIImage>& photo);
    // The editor dismissed and released, its replay cancelled, the queues drained.
    void releaseEditor();
    // Before the write: the window keeps its picture under the progress, and the editor goes.
    void letEditorGoKeepingPicture();

    std::shared_ptr<UIImage> photo_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIViewController> rootController_;
    std::shared_ptr<QZSDKViewController> editor_;
    std::shared_ptr<QZPhotoEditorContext> context_;
    Outcome outcome_ = Outcome::Editing;
    bool delivered_ = false;
    std::shared_ptr<UIImage> result_;
    std::shared_ptr<QZProgressHUDView> progressView_;
    // What the window showed when the editor went, under the progress HUD.
    std::shared_ptr<UIView> heldPicture_;
};

}  // namespace tessel_editor

}  // namespace tessel
