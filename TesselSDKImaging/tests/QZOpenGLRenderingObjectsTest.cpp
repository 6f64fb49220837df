// Rendering-objects sets sharing one pair of processing textures per size, and a GL instance's
// share of the record, on the manager's record in GL blocks.
#include "TesselSDKImaging/tests/QZGLTestSupport.h"

#include "TesselSDKImaging/QZOpenGLInstanceRenderingObjectsManager.h"
#include "TesselSDKImaging/QZOpenGLState.h"
#include "QopTestBitmap.h"

#include "Foundation/NSLogCapture.h"
#include "QopLite/QopGL.h"
#include "QopLite/QopGLBitmapBlend.h"

namespace tessel {

using qz_test::runGL;
using RenderingObjects = std::shared_ptr<QZOpenGLInstanceRenderingObjects>;

namespace {

// The set-up calls take raw bytes; this views the bitmap's buffer as bytes.
const uint8_t* pixelsOf(const qop_test::TestBitmap& bitmap)
{
    return reinterpret_cast<const uint8_t*>(bitmap.get()->data);
}

// The texture's pixels (width x height RGBA).
qop_test::TestBitmap readTexture(GLuint texture, size_t width, size_t height)
{
    // The current framebuffer binding is saved and restored at 578, so reading a texture leaves
    // whatever the record had bound. This must run in a GL block, where the context is current.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    qop_test::TestBitmap out(width, height);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, out.get()->data);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return out;
}

}  // namespace

// Two 16x16 sets and one 8x8 set. The 16x16 sets share one pair (pair1, pair2), so the size
// dictionary has 2 entries. One identity pass ends with its result in pair1. Committing the first
// set makes pair1 its source, moves the old source firstSource into slot 1 for both sets and the
// entry, and leaves pair2 where it was.
TEST_F(GLManagerTest, SetsOfOneSizeShareAPairAndCommitsMoveTheOldSourceIntoIt)
{
    auto objects = QZOpenGLInstanceRenderingObjectsManager::make();
    const qop_test::TestBitmap a = qop_test::makeRamp(16, 16), b = qop_test::makeCheckerboard(16, 16, 4);
    const qop_test::TestBitmap small = qop_test::makeRamp(8, 8);
    RenderingObjects first = QZOpenGLInstanceRenderingObjects::make(),
                     second = QZOpenGLInstanceRenderingObjects::make(),
                     other = QZOpenGLInstanceRenderingObjects::make();
    GLuint firstSource = 0, secondSource = 0, pair1 = 0, pair2 = 0;
    ASSERT_TRUE(runGL(manager_, [&] {
        QopGLData_t* record = manager_->glData();
        objects->setupRenderingObjects(first, pixelsOf(a), 16, 16, record);
        objects->setupRenderingObjects(second, pixelsOf(b), 16, 16, record);
        objects->setupRenderingObjects(other, pixelsOf(small), 8, 8, record);
        // Read back right after set-up: the second set's source holds the checkerboard.
        EXPECT_TRUE(readTexture(second->textureID(), 16, 16) == b);
        firstSource = first->textureID();
        secondSource = second->textureID();
        pair1 = first->processingTexture1();
        pair2 = first->processingTexture2();
        EXPECT_EQ(second->processingTexture1(), pair1) << "two sets of one size make two pairs";
        EXPECT_EQ(second->processingTexture2(), pair2);

        // The first set becomes current and an effect draws one pass: its result is in the pair.
        QopGLSetBitmapWithPrecreatedObjects(first->textureID(), first->processingTexture1(),
                                            first->processingTexture2(), 16, 16, record);
        QopBitmap_t target = {nullptr, 16, 16, record};
        QopGLCreateEffect(&target);
        QopGLDrawCurrentBitmapIdentity(record);
        QopGLFinalizeEffect(&target);
        // An ASSERT inside the block returns from the block only; the checks after runGL still
        // run.
        ASSERT_EQ(record->glRenderingObjects.readTexture, pair1);
        objects->commitCurrentFramebufferToRenderingObjects(first, record);
        // The pass was an identity draw, so the committed texture still holds the ramp.
        EXPECT_TRUE(readTexture(first->textureID(), 16, 16) == a) << "the committed result is not the set's source";
        EXPECT_EQ(record->glImageData.texID, first->textureID());
    }));
    EXPECT_EQ(objects->renderingObjectsDictionary().size(), 2u);
    EXPECT_NE(firstSource, secondSource);
    // The dictionary key is the size as floats.
    const auto& entry = objects->renderingObjectsDictionary().at({16.0f, 16.0f});
    EXPECT_EQ(entry.referencedByRenderingObjects.size(), 2u);
    EXPECT_EQ(first->textureID(), pair1) << "the result became the set's source";
    for (const RenderingObjects& set : {first, second}) {
        EXPECT_EQ(set->processingTexture1(), firstSource) << "the old source took the result's slot";
        EXPECT_EQ(set->processingTexture2(), pair2);
    }
    EXPECT_EQ(entry.processingTexture1, firstSource);
    EXPECT_EQ(entry.processingTexture2, pair2);
    EXPECT_NE(other->processingTexture1(), firstSource) << "a set of another size shares nothing";

    // The flags are taken after each removal. Removing the first set deletes only its own source,
    // and removing it twice deletes nothing more. Removing the last 16x16 set deletes its source
    // and the shared pair, and removing the 8x8 set deletes its source. The dictionary then ends
    // empty.
    bool textures[5] = {};
    ASSERT_TRUE(runGL(manager_, [&] {
        QopGLData_t* record = manager_->glData();
        objects->removeRenderingObjects(first, record);
        textures[0] = glIsTexture(first->textureID());
        textures[1] = glIsTexture(secondSource) && glIsTexture(firstSource) && glIsTexture(pair2);
        objects->removeRenderingObjects(first, record);  // a second removal deletes nothing
        textures[2] = glIsTexture(secondSource) && glIsTexture(firstSource) && glIsTexture(pair2);
        objects->removeRenderingObjects(second, record);
        textures[3] = glIsTexture(secondSource) || glIsTexture(firstSource) || glIsTexture(pair2);
        objects->removeRenderingObjects(other, record);
        textures[4] = glIsTexture(other->textureID());
    }));
    EXPECT_FALSE(textures[0]) << "the removed set's source survived";
    EXPECT_TRUE(textures[1]) << "removing one set deleted what the other uses";
    EXPECT_TRUE(textures[2]) << "removing a set twice deleted what another uses";
    EXPECT_FALSE(textures[3]) << "the last set's removal left textures";
    EXPECT_FALSE(textures[4]);
    EXPECT_TRUE(objects->renderingObjectsDictionary().empty());
}

// The finalized texture is set to a stray texture, in neither pair slot. The commit logs this,
// still makes the stray the set's source, and changes neither slot.
TEST_F(GLManagerTest, CommitOfAResultOutsideThePairIsLoggedAndChangesNoSlot)
{
    NSLogCapture log;
    auto objects = QZOpenGLInstanceRenderingObjectsManager::make();
    const qop_test::TestBitmap a = qop_test::makeRamp(16, 16);
    RenderingObjects set = QZOpenGLInstanceRenderingObjects::make();
    GLuint stray = 0, source = 0, pair1 = 0, pair2 = 0;
    ASSERT_TRUE(runGL(manager_, [&] {
        QopGLData_t* record = manager_->glData();
        objects->setupRenderingObjects(set, pixelsOf(a), 16, 16, record);
        source = set->textureID();
        pair1 = set->processingTexture1();
        pair2 = set->processingTexture2();
        // Made from the same ramp; the call takes a non-const bitmap pointer.
        QopGLCreateBitmapProcessingObjectOnly(const_cast<QopBitmap_t*>(a.get()), &stray, record);
        QopGLSetBitmapWithPrecreatedObjects(source, pair1, pair2, 16, 16, record);
        record->glRenderingObjects.readTexture = stray;
        objects->commitCurrentFramebufferToRenderingObjects(set, record);
        // After this commit the old source is in no slot, so the test deletes it itself before
        // removing the set.
        QopGLDeleteBitmapProcessingObjectOnly(source, record);
        objects->removeRenderingObjects(set, record);
    }));
    EXPECT_TRUE(
        log.contains("-[QZOpenGLInstanceRenderingObjectsManager commitCurrentFramebufferToRenderingObjects:gLData:] "
                     "If the current finalized texture is not processing texture 1 or 2, something went terribly "
                     "wrong."));
    EXPECT_EQ(set->textureID(), stray) << "the set's source still becomes the finalized texture";
    EXPECT_EQ(set->processingTexture1(), pair1);
    EXPECT_EQ(set->processingTexture2(), pair2);
}

// configureGLData copies the state into the record, but the record keeps its offscreen
// framebuffer. The state's framebuffer is the record's plus 100, so a copy of it shows at 714.
// setFreshFromGLData takes the record's framebuffer and the given mode. Destroying deletes the
// state's textures, and its ids then read 0.
TEST_F(GLManagerTest, StateCopiesTheRecordButNeverItsOffscreenFramebuffer)
{
    auto state = QZOpenGLState::make();
    GLuint recordFramebuffer = 0, sourceTexture = 0, processed1 = 0, processed2 = 0;
    bool deleted = false;
    QopGLRenderingObjects_t afterConfigure{};
    ASSERT_TRUE(runGL(manager_, [&] {
        QopGLData_t* record = manager_->glData();
        recordFramebuffer = record->glRenderingObjects.offscreenFramebuffer;
        // The record is shared with the fixture. The fake ids 7, 11, 12 and 13 go in only for this
        // block, and the real values are put back at 710-712.
        const QopGLData_t saved = *record;

        state->glImageData = {7, 3, 2, QopGLImageOrientationUp, QopGLImagePixelFormatRGBA};
        state->renderingMode = QopGLRenderingModeOverwriteOriginal;
        state->glRenderingObjects = {recordFramebuffer + 100, 11, 12, 11, 12, 13, 3, 2};
        state->configureGLData(record);
        afterConfigure = record->glRenderingObjects;
        state->setWithGLData(record);

        // A fresh state keeps the record's framebuffer and its own mode; destroying deletes its textures.
        qop_test::TestBitmap image = qop_test::makeRamp(4, 4);
        QopGLCreateProcessingObjects(image.get(), &sourceTexture, &processed1, &processed2, record);
        // Default mode here, after the state held OverwriteOriginal, so the final mode check shows
        // the fresh call's mode won.
        state->setFreshFromGLData(record, QopGLRenderingModeDefault);
        state->glImageData.texID = sourceTexture;
        state->glRenderingObjects.processedTexture1 = processed1;
        state->glRenderingObjects.processedTexture2 = processed2;
        state->destroyAssociatedObjectsInGLData(record);
        deleted = !glIsTexture(sourceTexture) && !glIsTexture(processed1) && !glIsTexture(processed2);

        record->glImageData = saved.glImageData;
        record->renderingMode = saved.renderingMode;
        record->glRenderingObjects = saved.glRenderingObjects;
    }));
    EXPECT_EQ(afterConfigure.offscreenFramebuffer, recordFramebuffer);
    EXPECT_EQ(afterConfigure.processedTexture1, 11u);
    EXPECT_EQ(afterConfigure.renderbuffer, 13u);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(state->glRenderingObjects.offscreenFramebuffer, recordFramebuffer);
    EXPECT_EQ(state->glRenderingObjects.processedTexture1, 0u);
    EXPECT_EQ(state->glImageData.texID, 0u);
    EXPECT_EQ(state->renderingMode, QopGLRenderingModeDefault);
}

}  // namespace tessel
