/*
 * Defines the fixed text keys under which layout looks up each attribute.
 */
#include "CoreText/CTStringAttributes.h"

namespace tessel {

// Font, paragraph style and stroke keys carry an NS prefix; the colour keys carry a CT prefix.
const CFStringRef kCTFontAttributeName = "NSFont";
const CFStringRef kCTForegroundColorAttributeName = "CTForegroundColor";
const CFStringRef kCTForegroundColorFromContextAttributeName = "CTForegroundColorFromContext";
const CFStringRef kCTParagraphStyleAttributeName = "NSParagraphStyle";
const CFStringRef kCTStrokeWidthAttributeName = "NSStrokeWidth";
const CFStringRef kCTStrokeColorAttributeName = "NSStrokeColor";

}  // namespace tessel
