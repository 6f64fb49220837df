/*
 * Creates, copies, compares and reads reference-counted colours. Each colour holds a retained
 * colour space, an optional retained pattern and a components vector whose last entry is alpha.
 * Plain colours store the space's component count plus alpha, while pattern colours store only an
 * alpha. CGColorToRGBA turns a grey or RGB colour into one RGBA value.
 */
#include "CoreGraphics/CGColor.h"

#include "CGInternal.h"

namespace tessel {

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components)
{
    if (!space || !components) return nullptr;
    size_t n = CGColorSpaceGetNumberOfComponents(space);
    // Pattern and unknown spaces report zero components, so colours in them must come from
    // CGColorCreateWithPattern.
    if (n == 0) return nullptr;
    auto* color = new CGColor;
    color->space = CGRef<CGColorSpace>::retained(space);
    // This copies n + 1 values: four for RGB and two for grey.
    color->components.assign(components, components + n + 1);
    return color;
}

CGColorRef CGColorCreateWithPattern(CGColorSpaceRef space, CGPatternRef pattern, const CGFloat* components)
{
    if (!space || !pattern || CGColorSpaceGetModel(space) != kCGColorSpaceModelPattern) return nullptr;
    auto* color = new CGColor;
    color->space = CGRef<CGColorSpace>::retained(space);
    color->pattern = CGRef<CGPattern>::retained(pattern);
    // The single entry is the alpha, which is 1 when no components are given.
    color->components.assign(1, components ? components[0] : 1);
    return color;
}

CGColorRef CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha)
{
    if (!color) return nullptr;
    auto* copy = new CGColor;
    copy->space = color->space;
    copy->pattern = color->pattern;
    copy->components = color->components;
    // The last entry is always alpha, so it is the one replaced.
    copy->components.back() = alpha;
    return copy;
}

CGColorRef CGColorRetain(CGColorRef color)
{
    if (color) color->retain();
    return color;
}

void CGColorRelease(CGColorRef color)
{
    if (color) color->release();
}

bool CGColorEqualToColor(CGColorRef a, CGColorRef b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    // Spaces are compared by model, not identity, so two separately created RGB spaces match.
    // Patterns are compared by pointer and components exactly.
    return CGColorSpaceGetModel(a->space.get()) == CGColorSpaceGetModel(b->space.get()) &&
           a->pattern.get() == b->pattern.get() && a->components == b->components;
}

size_t CGColorGetNumberOfComponents(CGColorRef color) { return color ? color->components.size() : 0; }
const CGFloat* CGColorGetComponents(CGColorRef color) { return color ? color->components.data() : nullptr; }
CGFloat CGColorGetAlpha(CGColorRef color) { return color ? color->components.back() : 0; }
CGColorSpaceRef CGColorGetColorSpace(CGColorRef color) { return color ? color->space.get() : nullptr; }
CGPatternRef CGColorGetPattern(CGColorRef color) { return color ? color->pattern.get() : nullptr; }

CGRGBA CGColorToRGBA(CGColorRef color)
{
    if (!color || color->pattern) return {};
    const std::vector<CGFloat>& c = color->components;
    // A grey colour (gray, alpha) widens to (gray, gray, gray, alpha). Pattern colours and other
    // sizes give a default CGRGBA.
    if (c.size() == 2) return {c[0], c[0], c[0], c[1]};
    if (c.size() == 4) return {c[0], c[1], c[2], c[3]};
    return {};
}

}  // namespace tessel
