#pragma once
// What a service sent, quoted in a reason a person reads: at most a few hundred bytes of it, so
// that a document of megabytes does not become a line of megabytes.

#include <string>

namespace tessel {

// `text` itself when it is at most 200 bytes; else its first 200 bytes (cut on a character
// boundary) followed by "... (N bytes)".
std::string QZQuoteServiceText(const std::string& text);

}  // namespace tessel
