// GL fixture, texture read-back and the test-only passes.
#include "QopGLTestSupport.h"

#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <cstdlib>
#include <cstring>

using namespace tessel;

namespace qop_test {

namespace {

// Samples the current result at the interpolated texture coordinate and writes 1 − rgb with the
// alpha unchanged. For example, (0.2, 0.5, 1.0, 0.8) becomes (0.8, 0.5, 0.0, 0.8).
constexpr char kInvertFragmentShader[] = R"(#version 100
precision highp float;
varying vec2 v_texCoord;
uniform sampler2D u_sampler;
void main()
{
    vec4 c = texture2D(u_sampler, v_texCoord);
    gl_FragColor = vec4(1.0 - c.rgb, c.a);
}
)";

// Samples nothing and gives a constant red at alpha 0.5, so what shows depends entirely on the
// blend mode the pass is run with.
constexpr char kRedWashFragmentShader[] = R"(#version 100
precision highp float;
void main()
{
    gl_FragColor = vec4(1.0, 0.0, 0.0, 0.5);
}
)";

// Test programs live in records of the identity type and are set up like it; they are made once
// per record and context.
struct TestPrograms {
    // Together with context, the record this cache was built for; a change in either invalidates
    // the cached program IDs.
    const QopGLData_t *owner = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    // Only programID and sharedUnisAndAttribs of these records are used here; value-initialised,
    // so programID starts at 0.
    QopGLBitmapIdentityProgram_t invert{};
    QopGLBitmapIdentityProgram_t redWash{};
};

// Keeps one process-wide cache. When the record or the current EGL context differs from the cached
// pair, the whole struct is reset. The program IDs then return to 0, so the next runPass compiles
// again in the new context instead of using names from the old one.
TestPrograms &testPrograms(QopGLData_t *glData)
{
    static TestPrograms programs;
    if (programs.owner != glData || programs.context != eglGetCurrentContext()) {
        programs = TestPrograms{};
        programs.owner = glData;
        programs.context = eglGetCurrentContext();
    }
    return programs;
}

// Compiles the program on first use, skips drawing when the record is in the failed state, then
// wraps one StartRender/FinishRender pair around it. swap is passed through to FinishRender
// unchanged.
void runPass(QopGLData_t *glData, QopGLBitmapIdentityProgram_t *record, const char *fragment, QopGLBlendMode mode,
             bool swap)
{
    QopGLLoadShaderProgramIfNecessary(&record->programID, QopGLSetupBitmapIdentityProgram, VertexShader, fragment,
                                      glData, false);
    // Loading can set the failed state; rendering with an unlinked program would then raise GL
    // errors that TearDown reports.
    if (glData->state == QopGLStateFailed)
        return;
    glUseProgram(record->programID);
    QopGLStartRender(record->programID, &record->sharedUnisAndAttribs, glData, mode);
    QopGLFinishRender(&record->sharedUnisAndAttribs, glData, 1, swap);
}

// Reads back any colour-attachable object through a throwaway framebuffer. The previous binding is
// saved and restored so the caller's framebuffer state is unchanged. The attach callback's return
// value is ignored.
TestBitmap readAttachment(GLenum attach(GLuint), GLuint name, size_t width, size_t height)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    attach(name);
    TestBitmap out(width, height);
    // RGBA with unsigned bytes is 4 bytes per pixel, so the default pack alignment of 4 leaves
    // rows tightly packed for any width. Row 0 is the first row GL returns.
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return out;
}

} // namespace

bool acquireGLContext(EGLHeadlessContext *context, std::string *why)
{
    return context->open(why);
}

GLRecord::~GLRecord() { destroy(); }

// destroy() first means calling this again on a live record does not leak the previous one. calloc
// hands QopGLInitialize a record whose fields all start at zero.
bool GLRecord::initialise(QopGLDeviceGPUSpeed speed, QopGLRenderingMode mode)
{
    destroy();
    data = static_cast<QopGLData_t *>(calloc(1, sizeof(QopGLData_t)));
    return QopGLInitialize(data, speed, mode);
}

// Safe to call twice: data is nulled after the free, and the early return handles an empty record.
void GLRecord::destroy()
{
    if (!data)
        return;
    QopGLDestroy(data);
    free(data);
    data = nullptr;
}

// If no context opens, haveContext_ stays false, so TearDown does nothing and the test bodies skip
// on their own check.
void GLTest::SetUp()
{
    std::string why;
    if (!acquireGLContext(&context_, &why))
        GTEST_SKIP() << why;
    haveContext_ = true;
    ASSERT_TRUE(record_.initialise(QopGLDeviceGPUSpeedFast, QopGLRenderingModeDefault));
}

// Errors are checked before and after destroy() so a failure names the phase it came from. The
// record is destroyed while the context is still current, then the context is closed.
void GLTest::TearDown()
{
    if (!haveContext_)
        return;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL reported an error during the test";
    record_.destroy();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL reported an error while destroying the record";
    context_.close();
}

void GLTest::reinitialise(QopGLDeviceGPUSpeed speed, QopGLRenderingMode mode)
{
    ASSERT_TRUE(record_.initialise(speed, mode));
}

// Only the copy carries the record, so GPU passes on it leave the caller's image as a plain CPU
// bitmap.
TestBitmap GLTest::gpuBitmap(const TestBitmap &image)
{
    TestBitmap copy = image;
    copy.get()->glData = gl();
    return copy;
}

TestBitmap readTexture(GLuint texture, size_t width, size_t height)
{
    // A lambda with no captures converts to the plain function pointer readAttachment takes.
    return readAttachment(
        [](GLuint name) -> GLenum {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
            return 0;
        },
        texture, width, height);
}

TestBitmap readRenderbuffer(GLuint renderbuffer, size_t width, size_t height)
{
    return readAttachment(
        [](GLuint name) -> GLenum {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, name);
            return 0;
        },
        renderbuffer, width, height);
}

void addInvertPass(QopGLData_t *glData)
{
    // Runs with no blending and with swap, so the inverted colour replaces the current result
    // outright.
    runPass(glData, &testPrograms(glData).invert, kInvertFragmentShader, QopGLBlendModeNone, true);
}

void addRedWashPass(QopGLData_t *glData)
{
    // Blends with Normal and without swap, so the 0.5 red is mixed over the current result.
    runPass(glData, &testPrograms(glData).redWash, kRedWashFragmentShader, QopGLBlendModeNormal, false);
}

// Applies the same arithmetic as the invert shader in 8-bit form. For example, (10, 200, 255, 128)
// becomes (245, 55, 0, 128).
TestBitmap inverted(const TestBitmap &image)
{
    TestBitmap out = image;
    for (size_t i = 0; i < out.pixelCount(); ++i) {
        QopColor_t &p = out.data()[i];
        p = {static_cast<uint8_t>(255 - p.r), static_cast<uint8_t>(255 - p.g), static_cast<uint8_t>(255 - p.b), p.a};
    }
    return out;
}

} // namespace qop_test
