// The "legacyProcessor": one fixed operation of the older effects, chosen by its legacy name.
#include "QLPLJSONValues.h"
#include "QopLite/QLPL.h"
#include "QopLite/QopLegacy.h"
#include "QopLite/QopLegacyBorders.h"
#include "QopLegacyBordersPrivate.h"

namespace {

using QLPLLegacyOperation = void (*)(QopBitmap_t *bitmap, QopEffectParams_t *params);

// legacyName (matched exactly); whether the effect's border flag gates it (a gated operation
// with the flag off succeeds without drawing); the operation.
struct QLPLLegacyEntry {
    // Compared exactly, through QLPLStringIs, with the "legacyName" string member of the
    // processor's parameters. The lookup stops at the first matching row, so a name that appeared
    // twice would only ever reach its first operation.
    const char *legacyName;
    // True for the 24 rows from "san_carmenBorder" to "covertBorder". The two pellar border rows
    // are false, so they draw whatever the border flag says.
    bool borderGated;
    // Gets the bitmap and effect parameters exactly as the runner received them. It returns
    // nothing, so the runner reports success once it has been called.
    QLPLLegacyOperation run;
};

// Builds the aggregate initialiser in field order. It is undefined right after the table so that
// it does not leak into the rest of the file.
#define QLPL_LEGACY(legacyName, gated, fn) {legacyName, gated, fn}

// Searched linearly in order. QLPLPrewarm.cpp keeps a warm-up row for each of these 38 names, and
// a name it lacks makes the warm-up of any recipe using it fail.
const QLPLLegacyEntry kLegacyOperations[] = {
    QLPL_LEGACY("san_carmenBorder", true, QopEffectSanCarmenBorder),
    QLPL_LEGACY("tam_brewBorder", true, QopEffectTamBrewBorder),
    QLPL_LEGACY("vexaBorder", true, QopEffectVexaBorder),
    QLPL_LEGACY("singeBorder", true, QopEffectSingeBorder),
    QLPL_LEGACY("aquaBorder", true, QopEffectAquaBorder),
    QLPL_LEGACY("threshBorder", true, QopEffectThreshBorder),
    QLPL_LEGACY("edgewoodBorder", true, QopEffectEdgewoodBorder),
    QLPL_LEGACY("purpleBorder", true, QopEffectPurpleBorder),
    QLPL_LEGACY("cherryBorder", true, QopEffectCherryBorder),
    QLPL_LEGACY("cross_processBorder", true, QopEffectCrossprocessBorder),
    QLPL_LEGACY("fadedBorder", true, QopEffectFadedBorder),
    QLPL_LEGACY("ithacaBorder", true, QopEffectIthacaBorder),
    QLPL_LEGACY("sunburnBorder", true, QopEffectSunburnBorder),
    QLPL_LEGACY("earthyBorder", true, QopEffectEarthyBorder),
    QLPL_LEGACY("solarBorder", true, QopEffectSolarBorder),
    QLPL_LEGACY("old_threshBorder", true, QopEffectOldThreshBorder),
    QLPL_LEGACY("tova_quinbelBorder", true, QopEffectTovaquinbelBorder),
    QLPL_LEGACY("brownieBorder", true, QopEffectBrownieBorder),
    QLPL_LEGACY("orcaBorder", true, QopEffectOrcaBorder),
    QLPL_LEGACY("chronoBorder", true, QopEffectChronoBorder),
    QLPL_LEGACY("titanBorder", true, QopEffectTitanBorder),
    QLPL_LEGACY("cabanaBorder", true, QopEffectCabanaBorder),
    QLPL_LEGACY("bordeauxBorder", true, QoeEffectBordeauxBorder),
    QLPL_LEGACY("covertBorder", true, QopEffectCovertBorder),
    QLPL_LEGACY("ithacaFlare", false, QopFlareLegacyIthaca),
    QLPL_LEGACY("sunburnFlare", false, QopFlareLegacySunburn),
    QLPL_LEGACY("soft_focus", false, QopLegacySoftFocus),
    QLPL_LEGACY("san_carmenAutoColors", false, QopLegacySanCarmenAutoColors),
    QLPL_LEGACY("pellarBWBorder", false, QopEffectPellarBWBorder),
    QLPL_LEGACY("pellarTintypeBorder", false, QopEffectPellarTintypeBorder),
    QLPL_LEGACY("pellarTintypeColorMatrixTransform", false, QopLegacyPellarTintypeColorMatrixTransform),
    QLPL_LEGACY("pellarTintypeDiamondSquare", false, QopLegacyPellarTintypeDiamondSquare),
    QLPL_LEGACY("pellarVintageColorMatrixTransform", false, QopLegacyPellarVintageColorMatrixTransform),
    QLPL_LEGACY("sarnithGrittySBSat", false, QopLegacySarnithGrittySBSat),
    QLPL_LEGACY("sarnithGrittyDots", false, QopLegacySarnithGrittyDots),
    QLPL_LEGACY("sarnithBWSBSat", false, QopLegacySarnithBWSBSat),
    QLPL_LEGACY("sarnithCinematicSBSat", false, QopLegacySarnithCinematicSBSat),
    QLPL_LEGACY("clarityEnhance", false, QopEnhanceClarity),
};

#undef QLPL_LEGACY

} // namespace

// Returns false only when the legacy name is missing or unknown; otherwise it returns true, a
// gated skip included. effectParams is read only for gated rows.
extern "C" bool QLPLRunLegacyProcessor(yajl_val parameters, QopBitmap_t *bitmap, QopEffectParams_t *effectParams)
{
    // A null result ends the call with false before any row is looked at.
    const char *legacyName = QLPLStringMember(parameters, "legacyName");
    if (legacyName == nullptr)
        return false;
    for (const QLPLLegacyEntry &entry : kLegacyOperations) {
        // The match is exact, so "ithacaBorder" and "ithacaFlare" select different rows.
        if (!QLPLStringIs(legacyName, entry.legacyName))
            continue;
        // Example: "aquaBorder" with effectParams->border false returns true and leaves the bitmap
        // untouched. "soft_focus" runs whatever the flag says.
        if (entry.borderGated && !effectParams->border)
            return true;
        entry.run(bitmap, effectParams);
        return true;
    }
    // An unrecognised name draws nothing and reports failure.
    return false;
}
