/*
 * Registers the remote library's record classes with the object store's class registry by name,
 * each paired with its entity name, and then connects two hooks to other components. The first
 * hook gives the content manager the function that removes messages marked for deletion. The
 * second gives the analytics facade its source for the A/B test summary. Pack classes go through
 * registerPack, which also configures each pack's class object with its item class name and pack
 * type string.
 */
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"

#include "Foundation/NSClass.h"
#include "TesselSDK/remote/analytics/QZABTestManager.h"
#include "TesselSDKFoundation/QZAnalyticsTestSummary.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackAnalytics.h"
#include "TesselSDK/remote/store/QZContentPackClass.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDK/remote/store/QZFrameContentPackItem.h"
#include "TesselSDK/remote/messages/QZMessage.h"
#include "TesselSDK/remote/messages/QZMessageText.h"
#include "TesselSDK/remote/messages/QZMessageUpdate.h"
#include "TesselSDK/remote/store/QZStickerContentPackItem.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/translations/QZTranslationKey.h"
#include "TesselSDK/remote/translations/QZTranslationValue.h"

namespace tessel {

namespace {

// Registers Pack for `entity` with QZContentPackClass as its class object, then configures that
// class object with the item class name and pack type.
template <class Pack>
void registerPack(const char* name, const char* entity, const char* itemsClass, const char* packType)
{
    QZManagedObjectClass::registerRecordClass<Pack, QZContentPackClass>(name, entity)->configure(itemsClass, packType);
}

}  // namespace

void TesselSDKRemoteRegisterClasses()
{
    QZManagedObjectRegisterClass();
    // The base pack has an empty type. The three subclasses use "effect", "frame" and "sticker",
    // the same strings that QZContentPack::toolKey compares against.
    registerPack<QZContentPack>("QZContentPack", "Pack", "QZContentPackItem", "");
    registerPack<QZEffectContentPack>("QZEffectContentPack", "EffectPack", "QZEffectContentPackItem", "effect");
    registerPack<QZFrameContentPack>("QZFrameContentPack", "FramePack", "QZFrameContentPackItem", "frame");
    registerPack<QZStickerContentPack>("QZStickerContentPack", "StickerPack", "QZStickerContentPackItem", "sticker");
    // Item classes need no class-object configuration. Each item entity name is the matching pack
    // entity name with "Item" appended.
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
    // The lambda looks up the shared A/B test manager on every call, so the summary is read
    // whenever analytics asks for it rather than at registration.
    QZAnalyticsSetTestSummarySource([] { return QZABTestManager::sharedManager()->testSummary(); });
}

}  // namespace tessel
