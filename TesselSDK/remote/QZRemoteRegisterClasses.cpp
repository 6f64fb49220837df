/*
 * Registers the remote module's record classes and plain object classes with the class registries.
 * It then hooks two callbacks into other components: the handler that removes messages marked for
 * deletion, and the source of the A/B test summary used by analytics.
 */
#include "TesselSDK/remote/QZRemoteRegisterClasses.h"

#include "Foundation/NSClass.h"
#include "TesselSDK/remote/QZABTestManager.h"
#include "TesselSDKFoundation/QZAnalyticsTestSummary.h"
#include "TesselSDK/remote/QZContentPack.h"
#include "TesselSDK/remote/QZContentPackAnalytics.h"
#include "TesselSDK/remote/QZContentPackClass.h"
#include "TesselSDK/remote/QZEffectContentPackItem.h"
#include "TesselSDK/remote/QZFrameContentPackItem.h"
#include "TesselSDK/remote/QZMessage.h"
#include "TesselSDK/remote/QZMessageText.h"
#include "TesselSDK/remote/QZMessageUpdate.h"
#include "TesselSDK/remote/QZStickerContentPackItem.h"
#include "TesselSDK/remote/QZTesselContentManager.h"
#include "TesselSDK/remote/QZTranslationKey.h"
#include "TesselSDK/remote/QZTranslationValue.h"

namespace tessel {

namespace {

// Registers a pack record class under its class name and entity name through QZContentPackClass,
// then passes the class name of its items and a pack type string to configure.
template <class Pack>
void registerPack(const char* name, const char* entity, const char* itemsClass, const char* packType)
{
    QZManagedObjectClass::registerRecordClass<Pack, QZContentPackClass>(name, entity)->configure(itemsClass, packType);
}

}  // namespace

void TesselSDKRemoteRegisterClasses()
{
    // Comes first, ahead of every record class registration below.
    QZManagedObjectRegisterClass();
    // Each pack is paired with its item class by name; e.g. QZEffectContentPack goes with entity
    // EffectPack, items QZEffectContentPackItem and type "effect". The base pack passes an empty
    // type.
    registerPack<QZContentPack>("QZContentPack", "Pack", "QZContentPackItem", "");
    registerPack<QZEffectContentPack>("QZEffectContentPack", "EffectPack", "QZEffectContentPackItem", "effect");
    registerPack<QZFrameContentPack>("QZFrameContentPack", "FramePack", "QZFrameContentPackItem", "frame");
    registerPack<QZStickerContentPack>("QZStickerContentPack", "StickerPack", "QZStickerContentPackItem", "sticker");
    QZManagedObjectClass::registerRecordClass<QZContentPackItem>("QZContentPackItem", "PackItem");
    QZManagedObjectClass::registerRecordClass<QZEffectContentPackItem>("QZEffectContentPackItem", "EffectPackItem");
    QZManagedObjectClass::registerRecordClass<QZFrameContentPackItem>("QZFrameContentPackItem", "FramePackItem");
    QZManagedObjectClass::registerRecordClass<QZStickerContentPackItem>("QZStickerContentPackItem", "StickerPackItem");
    NSClass::registerClass<QZContentPackAnalytics>("QZContentPackAnalytics");
    NSClass::registerClass<QZContentPackItemAnalytics>("QZContentPackItemAnalytics");
    QZTranslationKey::registerClass();
    QZTranslationValue::registerClass();
    QZMessage::registerClass();
    QZMessageText::registerClass();
    QZTesselContentManager::setRemoveMessagesMarkedForDeletionHandler(
        &QZMessageUpdate::removeMessagesMarkedForDeletionInContext);
    // The lambda calls sharedManager() on each invocation rather than capturing a manager, so each
    // summary is built from the shared manager's current pushNotificationStatus.
    QZAnalyticsSetTestSummarySource([] { return QZABTestManager::sharedManager()->testSummary(); });
}

}  // namespace tessel
