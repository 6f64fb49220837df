/*
 * Builds the replay context and drives its single render. make binds the session and, for the
 * image form, chooses GPU or CPU once; setupImageServerWithImage fits the image under size_ and
 * the shared area limit, then builds the server and an optional GL instance. render records one
 * job, replays the session's current modules through addModuleToJob, and parks the completion
 * either in completionBlock_ (GPU) or as an operation on the suspended completionQueue_ (CPU).
 * Session callbacks then add modules, restart from inputImage_ or release the result, while
 * cancelRendering clears the jobs. finishJob detaches the context from the session once its last
 * job has delivered.
 */
#include "TesselSDK/shell/QZPhotoEditorContext.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDK/shell/QZPhotoEditorSession.h"
#include "TesselSDKImaging/QZDeviceInfo.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSLog.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

// Function-local statics give every context one shared limit, initialised on first use whatever
// the static-init order; the default area is 3,000,000 pixels.
std::mutex& limitMutex()
{
    static std::mutex mutex;
    return mutex;
}

float& limitValue()
{
    static float limit = 3000000.0f;
    return limit;
}

// Runs the block inline when already on the main thread, so a read-back finishing there delivers
// without an extra hop; otherwise posts it asynchronously.
void onMainQueue(dispatch_block_t block)
{
    if (DispatchMainQueue::isMainThread())
        block();
    else
        dispatch_async(dispatch_get_main_queue(), std::move(block));
}

}  // namespace

float QZPhotoEditorContext::highResOutputSizeLimit()
{
    std::lock_guard lock(limitMutex());
    return limitValue();
}

void QZPhotoEditorContext::setHighResOutputSizeLimit(float limit)
{
    std::lock_guard lock(limitMutex());
    limitValue() = limit;
}

std::shared_ptr<QZPhotoEditorContext> QZPhotoEditorContext::make(const std::shared_ptr<QZPhotoEditorSession>& session,
                                                                 const std::shared_ptr<UIImage>& image, CGSize maxSize)
{
    return NSObject::create<QZPhotoEditorContext>([&](QZPhotoEditorContext& context) {
        // Must come first: outputScaleForImage reads size_, which this sets. Example: a scale of
        // 0.5 makes fullSize false, so useGL is true whatever the device setting; at scale 1 the
        // GPU is used only when fullSizeServer() says GPU.
        context.initWithSession(session, maxSize);
        // Chosen once, here: at the photo's own size a software rasteriser replays slower than the
        // CPU server. A smaller context keeps the GPU, as the preview does.
        const bool fullSize = image && context.outputScaleForImage(*image) >= 1;
        context.setupImageServerWithImage(image,
                                          !fullSize || QZDeviceInfo::fullSizeServer() == QZFullSizeServer::GPU);
    });
}

std::shared_ptr<QZPhotoEditorContext> QZPhotoEditorContext::make(const std::shared_ptr<QZPhotoEditorSession>& session,
                                                                 CGSize size)
{
    return NSObject::create<QZPhotoEditorContext>(
        [&](QZPhotoEditorContext& context) { context.initWithSession(session, size); });
}

void QZPhotoEditorContext::initWithSession(const std::shared_ptr<QZPhotoEditorSession>& session, CGSize size)
{
    session_ = session;
    size_ = size;
    completionQueue_ = NSOperationQueue::queue();
    // Serial, so the render's parked completion and cancelRendering's re-suspend operation run in
    // the order they were added.
    completionQueue_->setMaxConcurrentOperationCount(1);
    // Starts suspended while the session is open, so a CPU completion waits for the close; a
    // missing or closed session leaves the queue running.
    completionQueue_->setSuspended(session && session->isOpen());
}

QZPhotoEditorContext::~QZPhotoEditorContext()
{
    std::vector<std::shared_ptr<QZPhotoEditorContextJob>> jobs;
    {
        std::lock_guard lock(mutex_);
        // Jobs are swapped out under the lock and their servers cancelled outside it, so
        // cancelProcessing never runs while mutex_ is held.
        jobs.swap(renderJobs_);
    }
    for (const auto& job : jobs)
        if (job->imageServer) job->imageServer->cancelProcessing();
}

bool QZPhotoEditorContext::isCanceled() const
{
    std::lock_guard lock(mutex_);
    return canceled_;
}

std::vector<std::shared_ptr<QZPhotoEditorContextJob>> QZPhotoEditorContext::renderJobs() const
{
    std::lock_guard lock(mutex_);
    return renderJobs_;
}

void QZPhotoEditorContext::markCanceled()
{
    std::lock_guard lock(mutex_);
    canceled_ = true;
}

CGSize QZPhotoEditorContext::outputSizeForImage(const UIImage& image, CGFloat* scale) const
{
    // After fitting into size_, the area is capped. Example: 4000x3000 is 12,000,000 against
    // 3,000,000, so u = sqrt(0.25) = 0.5, giving 2000x1500 with the scale halved. u never exceeds
    // 1, so nothing is enlarged; a negative limit or zero area skips the cap and avoids dividing
    // by zero.
    CGSize output = QZCGSizeScaleToMaxSize(image.size(), size_, scale);
    const float limit = highResOutputSizeLimit();
    const double area = double(output.width) * double(output.height);
    if (limit >= 0 && area > 0) {
        const CGFloat u = CGFloat(std::min(1.0, std::sqrt(double(limit) / area)));
        *scale *= u;
        output = CGSizeMake(output.width * u, output.height * u);
    }
    return output;
}

CGFloat QZPhotoEditorContext::outputScaleForImage(const UIImage& image) const
{
    CGFloat scale = 1;
    outputSizeForImage(image, &scale);
    return scale;
}

void QZPhotoEditorContext::setupImageServerWithImage(const std::shared_ptr<UIImage>& image, bool useGL)
{
    // No image or no CGImage: the previous server, scale and input stay as they were.
    if (!image || !image->CGImage()) return;
    CGFloat scale = 1;
    const CGSize output = outputSizeForImage(*image, &scale);
    scale_ = scale;
    inputImage_ = image;

    // Where the GPU cannot take the output (no GL, or beyond its largest texture), the CPU path
    // replays instead of failing.
    // As the image server's size: a side thinner than a pixel at this scale keeps one.
    const CGSize pixels = CGSizeMake(std::max<CGFloat>(1, std::floor(output.width)),
                                     std::max<CGFloat>(1, std::floor(output.height)));
    auto madeInstance =
        useGL ? QZOpenGLInstance::make(pixels, QopGLRenderingModeOverwriteOriginal, QZQueueTypeHires) : nullptr;
    // Both objects are built before the lock is taken and stored together, so cancelRendering on
    // another thread never pairs a new GL instance with the old server.
    auto madeServer = QZBitmapImageServer::make(image->CGImage(), scale, image->imageOrientation(), madeInstance);
    {
        std::lock_guard lock(mutex_);
        glInstance_ = std::move(madeInstance);
        imageServer_ = std::move(madeServer);
    }
    if (!imageServer_) return;

    // A tone or effect module does not draw its input; every path draws it once here, before the
    // first module is queued.
    if (!glInstance_) {
        imageServer_->drawImage();
        return;
    }
    glInstance_->pauseRendering();
    imageServer_->drawImage();
    std::weak_ptr<QZOpenGLInstance> weakInstance = glInstance_;
    std::weak_ptr<QZBitmapImageServer> weakServer = imageServer_;
    // Holds only weak pointers, so a context or server freed before the GL queue reaches this is
    // skipped; the bytes go to the instance first, and only then does the server release its
    // input.
    imageServer_->getProcessedImageSizeAndData([weakInstance, weakServer](CGSize drawn, std::uint8_t* bytes) {
        if (auto instance = weakInstance.lock()) instance->setInputImageDataFromGLQueue(bytes, drawn, false);
        if (auto server = weakServer.lock()) server->releaseInputImage();
    });
    glInstance_->setupProcessingObjects();
    // Queues an identity pass with no completion ahead of any module pass.
    glInstance_->renderIdentityImageWithCompletion(nullptr);
}

void QZPhotoEditorContext::addModuleToJob(const std::shared_ptr<QZModule>& module, const QZPhotoEditorContextJob& job)
{
    if (!module) return;
    // Set before the server check, so even a module that cannot be replayed marks the context
    // modified.
    modified_ = true;
    const std::shared_ptr<QZBitmapImageServer>& server = job.imageServer;
    if (!server) return;
    // A brush width or text size chosen on the preview scales to the output. Without an editing
    // size the ratio means nothing; the module keeps its own scale.
    const auto session = this->session();
    const CGSize editing = session ? session->editingSize() : CGSizeMake(0, 0);
    const CGSize served = server->size();
    if (editing.width > 0 && editing.height > 0)
        module->setScaleFactor(std::max(served.height / editing.height, served.width / editing.width));
    if (glInstance_) {
        module->setWillRunOnCPU(false);
        // GPU passes only queue and have no completion; on the CPU each module's pass commits the
        // server when it finishes.
        server->runModule(module, false, nullptr);
    } else {
        module->setWillRunOnCPU(true);
        server->runModule(module, true, [server] { server->commit(); });
    }
}

void QZPhotoEditorContext::render(RenderCompletion completion)
{
    if (hasBegunRendering_) {
        NSLog("Attempt to call render: on an QZPhotoEditorContext instance that has already begun rendering. No "
              "action will be taken.");
        return;
    }
    // Set before the completion check, so a call with no completion still uses up the one render.
    hasBegunRendering_ = true;
    if (!completion) return;
    // A context marked canceled before render answers nil at once and makes no job.
    if (isCanceled()) {
        completion(nullptr);
        return;
    }

    // The job takes the current server and scale; sessionDidRemoveAllModules may repoint it to a
    // fresh server later.
    auto job = QZPhotoEditorContextJob::make(imageServer_, scale_);
    {
        std::lock_guard lock(mutex_);
        renderJobs_.push_back(job);
    }
    auto session = this->session();
    if (session) {
        const auto modules = session->modules();
        for (const auto& module : modules) addModuleToJob(module, *job);
    }

    std::weak_ptr<QZPhotoEditorContext> weak = weakSelf<QZPhotoEditorContext>();
    if (glInstance_) {
        std::lock_guard lock(mutex_);
        // Delivered by the close's read-back, by cancelRendering or by a failed GPU restart;
        // finishJob runs only after the host has been called.
        completionBlock_ = [weak, completion, job](std::shared_ptr<UIImage> image) {
            completion(std::move(image));
            if (auto self = weak.lock()) self->finishJob(job);
        };
    } else {
        // Waits on the suspended queue until the close or a cancel resumes it, then reads the
        // processed image on the main queue; a cancelled or unmodified context gets nil.
        completionQueue_->addOperationWithBlock([weak, completion, job] {
            dispatch_async(dispatch_get_main_queue(), [weak, completion, job] {
                if (weak.expired()) return;
                auto deliver = [weak, completion, job](CGImageRef cgImage) {
                    auto self = weak.lock();
                    if (!self) return;
                    const bool wanted = cgImage && !self->isCanceled() && self->isModified();
                    completion(wanted ? UIImage::imageWithCGImage(cgImage) : nullptr);
                    self->finishJob(job);
                };
                if (job->imageServer)
                    job->imageServer->getProcessedImage(deliver);
                else
                    deliver(nullptr);
            });
        });
    }
    // A session that is already closed or gone releases the result now instead of waiting for a
    // close that will not come.
    if (!session || !session->isOpen()) sessionDidClose(session);
}

void QZPhotoEditorContext::renderInputImage(const std::shared_ptr<UIImage>& image, RenderCompletion completion)
{
    // No image: nothing to build a server on, and the completion hears it once.
    if (!image) {
        if (completion) completion(nullptr);
        return;
    }
    // useGL is false here, so this form always replays on the CPU.
    setupImageServerWithImage(image, false);
    render(std::move(completion));
}

void QZPhotoEditorContext::finishJob(const std::shared_ptr<QZPhotoEditorContextJob>& job)
{
    bool none;
    {
        std::lock_guard lock(mutex_);
        std::erase(renderJobs_, job);
        none = renderJobs_.empty();
    }
    if (!none) return;
    // Only the last finished job removes the context from the session.
    if (auto session = this->session()) session->removeContextsObject(this);
}

QZPhotoEditorContext::RenderCompletion QZPhotoEditorContext::takeCompletionBlock()
{
    std::lock_guard lock(mutex_);
    RenderCompletion block;
    // The swap leaves completionBlock_ empty, so any later taker gets an empty function and calls
    // nothing.
    block.swap(completionBlock_);
    return block;
}

void QZPhotoEditorContext::cancelRendering()
{
    std::vector<std::shared_ptr<QZBitmapImageServer>> servers;
    std::shared_ptr<QZOpenGLInstance> instance;
    bool readBackQueued;
    {
        std::lock_guard lock(mutex_);
        // The check and the set happen under one lock, so of concurrent callers only the first
        // proceeds.
        if (canceled_) return;
        canceled_ = true;
        for (const auto& job : renderJobs_) servers.push_back(job->imageServer);
        renderJobs_.clear();
        instance = glInstance_;
        readBackQueued = readBackQueued_;
    }
    for (const auto& server : servers)
        if (server) server->cancelProcessing();

    std::weak_ptr<QZPhotoEditorContext> weak = weakSelf<QZPhotoEditorContext>();
    if (instance) {
        instance->cancelRendering();
        // The cancel may drop the queued read-back: the host still hears once.
        if (readBackQueued)
            dispatch_async(dispatch_get_main_queue(), [weak] {
                auto self = weak.lock();
                if (!self) return;
                // If the read-back already delivered, the taken block is empty and nothing runs
                // twice.
                if (auto block = self->takeCompletionBlock()) block(nullptr);
            });
        return;
    }
    // The re-suspend operation is queued behind the parked completion and the queue is then
    // resumed: the completion runs first and delivers nil, and the queue suspends again while the
    // session stays open.
    completionQueue_->addOperationWithBlock([weak] {
        auto self = weak.lock();
        if (!self) return;
        auto session = self->session();
        self->completionQueue_->setSuspended(session && session->isOpen());
    });
    completionQueue_->setSuspended(false);
}

void QZPhotoEditorContext::sessionDidAddModule(const std::shared_ptr<QZPhotoEditorSession>&,
                                               const std::shared_ptr<QZModule>& module)
{
    // renderJobs() returns a copy taken under the lock, so modules are added without holding
    // mutex_.
    for (const auto& job : renderJobs()) addModuleToJob(module, *job);
}

void QZPhotoEditorContext::sessionDidRemoveAllModules(const std::shared_ptr<QZPhotoEditorSession>& session)
{
    // Nothing replayed yet, or a result already settled (cancelled, or the close has come).
    if (!modified_ || !inputImage_ || renderJobs().empty() || isCanceled() || !session || !session->isOpen()) return;

    // The one render's job replays on imageServer_ (main thread only, like glInstance_): drop what
    // it and the GL instance still have queued. They go once the new ones replace them.
    const bool gpu = glInstance_ != nullptr;
    if (imageServer_) imageServer_->cancelProcessing();
    if (gpu) glInstance_->cancelRendering();

    // A fresh server (and GL instance) on the input.
    modified_ = false;
    // Replaces glInstance_ and imageServer_; on the GPU this pauses the new instance and queues
    // the input again.
    setupImageServerWithImage(inputImage_, gpu);
    if (gpu && !glInstance_) {
        // The pending completion waits for a GPU read-back that can no longer come.
        NSLog("Unable to start the render again on the GPU: it delivers nothing.");
        markCanceled();
        if (auto block = takeCompletionBlock()) block(nullptr);
        return;
    }
    std::lock_guard lock(mutex_);
    // Later modules from sessionDidAddModule now replay on the new server.
    for (const auto& job : renderJobs_) job->imageServer = imageServer_;
}

void QZPhotoEditorContext::sessionDidClose(const std::shared_ptr<QZPhotoEditorSession>&)
{
    if (!glInstance_) {
        // An unmodified render delivers nil rather than never.
        if (!isCanceled()) completionQueue_->setSuspended(false);
        return;
    }
    bool pending, canceled;
    {
        std::lock_guard lock(mutex_);
        pending = completionBlock_ != nullptr;
        canceled = canceled_;
    }
    if (!pending) return;
    if (canceled || !modified_) {
        // cancelRendering returns early when already cancelled; either way the block is taken once
        // and answered with nil.
        cancelRendering();
        if (auto block = takeCompletionBlock()) block(nullptr);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // A second close must not queue another read-back.
        if (readBackQueued_) return;
        readBackQueued_ = true;
    }
    std::weak_ptr<QZPhotoEditorContext> weak = weakSelf<QZPhotoEditorContext>();
    // Queued before the resume, so the read-back comes after every module pass already on the
    // queue.
    glInstance_->getFinalOutputImage([weak](std::shared_ptr<UIImage> image) {
        onMainQueue([weak, image] {
            auto self = weak.lock();
            if (!self) return;
            auto block = self->takeCompletionBlock();
            // A cancel arriving between the read-back and this hop still turns the result into
            // nil.
            if (block) block(self->isCanceled() ? nullptr : image);
        });
    });
    glInstance_->resumeRendering();
}

}  // namespace tessel
