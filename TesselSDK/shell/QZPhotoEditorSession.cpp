/*
 * Keeps the modules the editor applies and the replay contexts made from them, and tells each
 * context of every change. Each change contexts must hear of (close, module added, all modules
 * removed) loops over a copy of the context list, because a context may remove itself while it is
 * told. A context joins the list through adopt when it is created, marked cancelled first if the
 * session already is. It leaves through removeContextsObject, and the destructor clears the
 * session pointer of every context still listed.
 */
#include "TesselSDK/shell/QZPhotoEditorSession.h"
#include "Dispatch/DispatchShutdown.h"

#include "TesselSDK/shell/QZPhotoEditorContext.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"

#include <algorithm>
#include <cfloat>

namespace tessel {

// Observers must match on this string's value; it is handed to DispatchShutdown::freedAtUnload and
// stays reachable through the reference.
const std::string& QZPhotoEditorSessionCancelledNotification = *DispatchShutdown::freedAtUnload(
    new std::string("QZPhotoEditorSessionCanceledNotification"));  // a plugin unloaded frees it

std::shared_ptr<QZPhotoEditorSession> QZPhotoEditorSession::make()
{
    return NSObject::create<QZPhotoEditorSession>();
}

QZPhotoEditorSession::~QZPhotoEditorSession()
{
    // Contexts may outlive the session, so none is left holding a pointer to it.
    for (const auto& context : contexts_) context->setSession(nullptr);
}

void QZPhotoEditorSession::setOpen(bool open)
{
    // Repeated values return early, so closing twice tells contexts only once.
    if (open == open_) return;
    open_ = open;
    // Opening tells no one; only the change to closed is sent out.
    if (open) return;
    // A context may leave the list while it hears of the close.
    const auto contexts = contexts_;
    // Contexts receive a shared pointer to the session, not the raw this.
    auto self = this->self<QZPhotoEditorSession>();
    for (const auto& context : contexts) context->sessionDidClose(self);
}

void QZPhotoEditorSession::setCancelled(bool cancelled)
{
    if (cancelled == cancelled_) return;
    cancelled_ = cancelled;
    // Only the change from false to true posts; clearing the flag is silent.
    if (cancelled)
        NSNotificationCenter::defaultCenter()->postNotificationName(QZPhotoEditorSessionCancelledNotification, self());
}

bool QZPhotoEditorSession::changesThePhoto() const
{
    // True when at least one module changes the image; no modules gives false, while isModified is
    // true for any recorded module at all.
    return std::any_of(modules_.begin(), modules_.end(), [](const auto& module) { return module->changesTheImage(); });
}

void QZPhotoEditorSession::addModulesObject(const std::shared_ptr<QZModule>& module)
{
    // The module is appended before contexts are told, so a context reading modules() during the
    // call already sees it.
    modules_.push_back(module);
    const auto contexts = contexts_;
    auto self = this->self<QZPhotoEditorSession>();
    for (const auto& context : contexts) context->sessionDidAddModule(self, module);
}

void QZPhotoEditorSession::removeAllModules()
{
    // Cleared before the contexts are told, so they see an empty list when they restart.
    modules_.clear();
    const auto contexts = contexts_;
    auto self = this->self<QZPhotoEditorSession>();
    for (const auto& context : contexts) context->sessionDidRemoveAllModules(self);
}

void QZPhotoEditorSession::removeContextsObject(const QZPhotoEditorContext* context)
{
    // Matches by address; every entry holding that context goes, and an unlisted pointer changes
    // nothing.
    std::erase_if(contexts_, [&](const auto& c) { return c.get() == context; });
}

std::shared_ptr<QZPhotoEditorContext> QZPhotoEditorSession::adopt(std::shared_ptr<QZPhotoEditorContext> context)
{
    // A null from a failed make passes through as null and is never listed.
    if (!context) return nullptr;
    // A cancelled session's edits must not reach the host: its contexts deliver nil.
    if (cancelled_) context->markCanceled();
    contexts_.push_back(context);
    return context;
}

std::shared_ptr<QZPhotoEditorContext>
QZPhotoEditorSession::createContextWithImage(const std::shared_ptr<UIImage>& image, CGSize maxSize)
{
    // Without an image nothing is made: the error is logged and null returned.
    if (!image) {
        NSLog("Error: You must pass in an image to create a context.");
        return nullptr;
    }
    return adopt(QZPhotoEditorContext::make(self<QZPhotoEditorSession>(), image, maxSize));
}

std::shared_ptr<QZPhotoEditorContext>
QZPhotoEditorSession::createContextWithImage(const std::shared_ptr<UIImage>& image)
{
    // FLT_MAX on both sides puts no practical bound on the output size.
    return createContextWithImage(image, CGSizeMake(FLT_MAX, FLT_MAX));
}

std::shared_ptr<QZPhotoEditorContext> QZPhotoEditorSession::createContextWithSize(CGSize size)
{
    // The context is adopted like the image ones, so it too starts cancelled in a cancelled
    // session.
    return adopt(QZPhotoEditorContext::make(self<QZPhotoEditorSession>(), size));
}

std::shared_ptr<QZPhotoEditorContext> QZPhotoEditorSession::createContext()
{
    // Same unbounded size as the one-argument createContextWithImage.
    return createContextWithSize(CGSizeMake(FLT_MAX, FLT_MAX));
}

}  // namespace tessel
