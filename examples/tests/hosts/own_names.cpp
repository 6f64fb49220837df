// A host's own names that the editor's archives once defined too: a class Value with members out
// of line, and the usual GL helpers, defined beside the imaging library's whole interface (whose
// headers declare only prefixed names).
#include "QopLite/QopLite.h"

#include <GLES2/gl2.h>

#include <string>

struct Value {
    Value();
    ~Value();
    std::string* text;
};

Value::Value() : text(new std::string("the host's own")) {}
Value::~Value()
{
    delete text;
}

extern "C" GLuint compileShader(const char*, GLenum)
{
    return 0;
}

extern "C" GLuint createProgram(const char*, const char*)
{
    return 0;
}

// Used, so that nothing of it is dropped.
int ownNamesLength()
{
    Value value;
    return static_cast<int>(value.text->size()) + static_cast<int>(compileShader(nullptr, 0) + createProgram(nullptr, nullptr));
}
