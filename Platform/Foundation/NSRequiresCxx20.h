#pragma once
// The headers are C++20 (concepts, designated initialisers, <span>). Compiled as an older C++, a
// host is told so here, once, and the compile ends: a second, fatal error (a header named as the
// reason, which does not exist) keeps the compiler from going on to tens of errors that hide it.

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "Tessel's C++ headers need C++20: compile with -std=c++20 (or -std=gnu++20) or later"
#include "compile with -std=c++20"
#endif
