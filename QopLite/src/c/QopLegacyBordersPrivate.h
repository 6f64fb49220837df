/* QopLegacyBordersPrivate.h: the legacy frame the processor list calls by its old name (not part of
 * the library's interface; linked under a prefixed symbol, QopLinkName.h). */
#pragma once

#include "QopLinkName.h"
#include "QopLite/QopLegacyBorders.h"

#ifdef __cplusplus
extern "C" {
#endif

void QoeEffectBordeauxBorder(QopBitmap_t *bitmap, QopEffectParams_t *params) QOP_LINK_NAME(QoeEffectBordeauxBorder);

#ifdef __cplusplus
}
#endif
