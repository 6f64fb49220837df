/* QopLinkName.h: the library's helpers with plain C names (compileShader, drawCircle, the shader
 * sources...) are linked under a prefixed symbol, so a host's own function or variable of the same
 * name never meets them at link time. Code calls them by their plain names. */
#pragma once

#define QOP_LINK_NAME(name) __asm__("Qop_" #name)
