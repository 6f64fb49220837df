#pragma once
// Metrics of a Pango font from its face's tables, unhinted, in points at its size.

#include <pango/pango.h>

namespace tessel {

struct CTFontMetrics {
    double ascent = 0, descent = 0, leading = 0, capHeight = 0, xHeight = 0;
};

// Call with the text lock held.
CTFontMetrics CTFontMetricsOf(PangoFont* font);

// The font's size as drawn: its size times the scale of its matrix (a face of pictures at fixed
// sizes is scaled by its matrix to the size asked for).
double CTFontDrawnSizeOf(PangoFont* font);

}  // namespace tessel
