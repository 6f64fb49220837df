/*
 * Message records in the content-pack context are mapped from service documents, picked for
 * display on the main thread, and emptied once used. updateAttribute and updateRelationship turn
 * numeric dates into dates, refuse unsafe banner names and rebuild bullets as indexed text
 * records. messageToDisplay rations display with a timestamp in user defaults.
 * cleanupAssetsWithSave removes the banner file, the text records and every field, leaving a
 * shown, emptied record. make and registerMessageForTesting build a displayable test message with
 * a drawn banner, then reset the stored records and the timestamp.
 */
#include "TesselSDK/remote/messages/QZMessage.h"

#include <algorithm>
#include <atomic>

#include "CoreData/NSFetchRequest.h"
#include "CoreData/NSManagedObjectContext.h"
#include "CoreData/NSSortDescriptor.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/messages/QZMessageConversions.h"
#include "TesselSDK/remote/messages/QZMessageText.h"
#include "TesselSDK/remote/files/QZSafePathName.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/files/QZAtomicFile.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace tessel {

namespace {

// The to-one text records of a message; cleanupAssetsWithSave deletes each one and clears its key.
constexpr const char* kTextKeys[] = {"title", "header", "paragraph", "actionButtonText", "dismissButtonText"};

// Seconds since 1970, the unit of the display timestamp and of the predicate's dates.
double now()
{
    return NSDate::date()->timeIntervalSince1970();
}

// Matches messages never shown whose beginDate is before `at` and whose endDate is missing or
// after it; both bounds are strict, so a message beginning exactly at `at` still waits.
std::shared_ptr<NSPredicate> displayablePredicate(double at)
{
    using Op = NSPredicateOperatorType;
    return NSPredicate::andPredicate(
        {NSPredicate::equal("hasBeenShown", false), NSPredicate::compare("beginDate", Op::LessThan, Value::date(at)),
         NSPredicate::orPredicate(
             {NSPredicate::isNil("endDate"), NSPredicate::compare("endDate", Op::GreaterThan, Value::date(at))})});
}

}  // namespace

// Gives at most one message per spacing period, recording the time it was given; null on a spacing
// block, a failed fetch or no candidate.
std::shared_ptr<QZMessage> QZMessage::messageToDisplay()
{
    DispatchMainQueue::requireMainThread("+[QZMessage messageToDisplay]");
    const double at = now();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Blocks while less than the spacing has passed: shown 10 s ago, shown minus now is -10, above
    // -kQZMessageDisplaySpacing whenever the spacing exceeds 10 s.
    if (std::optional<Value::Date> shown = defaults->objectForKey(kQZMessageDisplayTimestamp).asDate())
        // A date in the future (a clock set back) blocks as well.
        if (shown->timeIntervalSince1970 - at > -kQZMessageDisplaySpacing) return nullptr;

    auto context = QZTesselContentManager::sharedManager()->contentPackManagedObjectContext();
    auto request = NSFetchRequest::fetchRequestWithEntityName("Message");
    request->setPredicate(displayablePredicate(at));
    request->setSortDescriptors({NSSortDescriptor::sortDescriptorWithKey("beginDate", true)});
    std::shared_ptr<NSError> error;
    auto records = context->executeFetchRequest(*request, &error);
    if (!records) {
        NSLog("%s %@", "+[QZMessage messageToDisplay]",
              NSStringWithFormat("message fetch failed with error %@", error));
        return nullptr;
    }
    // The fetch is ascending by beginDate and the loop keeps the last match, so the
    // latest-beginning message that availableForUse accepts wins.
    std::shared_ptr<QZMessage> chosen;
    for (const auto& record : *records)
        if (auto message = std::dynamic_pointer_cast<QZMessage>(record); message && message->availableForUse())
            chosen = message;
    // Only a message actually returned starts the spacing period; hasBeenShown is not set here.
    if (chosen) {
        defaults->setObject(Value::date(at), kQZMessageDisplayTimestamp);
        defaults->synchronize();
    }
    return chosen;
}

// Seconds since 1970 of the date under `key`; nullopt when the value is no date.
std::optional<double> QZMessage::secondsOf(const char* key)
{
    std::optional<Value::Date> date = valueForKey(key).asDate();
    if (!date) return std::nullopt;
    return date->timeIntervalSince1970;
}

std::shared_ptr<QZMessageText> QZMessage::text(const char* key)
{
    return valueForKey(key).object<QZMessageText>();
}

// Bullets are an unordered set; sorting by the index updateRelationship gave them restores
// document order, and the stable sort keeps equal indexes in set order.
std::vector<std::shared_ptr<QZMessageText>> QZMessage::orderedBullets()
{
    std::vector<std::shared_ptr<QZMessageText>> bullets;
    for (const auto& object : mutableSetValueForKey("bullets").allObjects())
        if (auto bullet = std::dynamic_pointer_cast<QZMessageText>(object)) bullets.push_back(bullet);
    std::stable_sort(bullets.begin(), bullets.end(),
                     [](const auto& a, const auto& b) { return a->index() < b->index(); });
    return bullets;
}

std::string QZMessage::bannerImageFilename()
{
    const std::string identifier = bannerImageIdentifier();
    if (!QZIsSafeResourceIdentifier(identifier)) return {};
    return identifier + (UIScreen::mainScreen()->scale() > 1.0 ? "@2x" : "") + ".jpg";
}

// Empty when there is no safe filename or no Application Support directory.
std::string QZMessage::bannerImagePath()
{
    const std::string filename = bannerImageFilename();
    if (filename.empty()) return {};
    std::optional<std::string> directory = QZFileSystemUtils::applicationSupportDirectory();
    return directory ? *directory + "/" + filename : std::string();
}

// Every pack whose identifier equals contentIdentifier, in fetch order; empty without an
// identifier, a context or a registered pack class.
std::vector<std::shared_ptr<QZContentPack>> QZMessage::targetPacks()
{
    std::vector<std::shared_ptr<QZContentPack>> packs;
    const std::string identifier = contentIdentifier();
    auto context = managedObjectContext();
    auto packClass = QZManagedObjectClass::classNamed("QZContentPack");
    if (identifier.empty() || !context || !packClass) return packs;
    if (auto records = packClass->fetchAllMatching(NSPredicate::equal("identifier", identifier), *context))
        for (const auto& record : *records)
            if (auto pack = std::dynamic_pointer_cast<QZContentPack>(record)) packs.push_back(pack);
    return packs;
}

std::shared_ptr<QZContentPack> QZMessage::targetPack()
{
    auto packs = targetPacks();
    return packs.empty() ? nullptr : packs.back();
}

// True only when the message names no content identifier.
bool QZMessage::availableForUse()
{
    return contentIdentifier().empty();
}

// Runs once: assetsRemoved, set at the end, makes later calls return at once, and hasBeenShown
// keeps the record out of displayablePredicate. The banner file is removed off the calling thread,
// without waiting.
void QZMessage::cleanupAssetsWithSave(bool save)
{
    if (assetsRemoved()) return;
    // The path is worked out now: the identifier is cleared below.
    if (std::string banner = bannerImagePath(); !banner.empty())
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [banner] { NSFileManager::defaultManager()->removeItemAtPath(banner); });

    auto context = managedObjectContext();
    for (const char* key : kTextKeys) {
        // Text records are deleted, not only unlinked; without a context the key is still cleared.
        if (auto record = valueForKey(key).object<QZManagedObject>(); record && context) context->deleteObject(record);
        setValueForKey(Value(), key);
    }
    for (const auto& bullet : mutableSetValueForKey("bullets").allObjects())
        if (context) context->deleteObject(bullet);
    setValueForKey(Value(Value::Array{}), "bullets");
    for (const char* key : {"beginDate", "endDate", "contentIdentifier", "action", "layoutStyle", "isSplitButton",
                            "bannerImageIdentifier"})
        setValueForKey(Value(), key);
    setValueForKey(true, "hasBeenShown");
    setValueForKey(true, "assetsRemoved");

    // With save false the changes stay pending in the context for the caller to save.
    if (save && context) {
        std::shared_ptr<NSError> error;
        if (!context->save(&error))
            NSLog("%s %@", "-[QZMessage cleanupAssetsWithSave:]",
                  NSStringWithFormat("save failed with error %@", error));
    }
}

// Date attributes take numbers through QZDateFromNumber; a bool or any other value is logged and
// leaves the attribute as it was.
void QZMessage::updateAttribute(const NSAttributeDescription& attribute, const Value& value)
{
    if (attribute.attributeType() == NSAttributeType::Date) {
        if (value.isNumber() && !value.isBool()) {
            setValueForKey(QZDateFromNumber(value), attribute.name());
        } else {
            NSLog("%s %@", "-[QZMessage updateAttribute:withValue:]", "exepected number");
        }
        return;
    }
    // The name becomes a file in Application Support: only one that stays inside it is kept.
    if (attribute.name() == "bannerImageIdentifier" &&
        (!value.isString() || !QZIsSafeResourceIdentifier(value.stringValue()))) {
        NSLog("%s %@", "-[QZMessage updateAttribute:withValue:]",
              NSStringWithFormat("Refused the banner identifier %@: no banner is kept", value));
        return;
    }
    QZManagedObject::updateAttribute(attribute, value);
}

// Bullets are rebuilt as new text records indexed by array position; other relationships use the
// base mapping, and a non-array changes nothing.
void QZMessage::updateRelationship(const NSRelationshipDescription& relationship, const Value& value)
{
    if (relationship.name() != "bullets") {
        QZManagedObject::updateRelationship(relationship, value);
        return;
    }
    const Value::Array* elements = value.asArray();
    auto context = managedObjectContext();
    auto textClass = QZManagedObjectClass::classNamed("QZMessageText");
    if (!elements) {
        NSLog("%s %@", "-[QZMessage updateRelationship:withValue:]", "Expected value of type array");
        return;
    }
    if (!context || !textClass) return;
    Value::Array bullets;
    for (std::size_t position = 0; position < elements->size(); ++position) {
        const Value& element = (*elements)[position];
        if (!element.isDictionary()) {
            NSLog("%s %@", "-[QZMessage updateRelationship:withValue:]", "Expected dictionary.");
            continue;
        }
        std::shared_ptr<QZManagedObject> bullet = textClass->createInManagedObjectContext(*context);
        if (!bullet) continue;
        bullet->updateWithDictionary(element);
        // The position counts skipped elements too, so [dict, 5, dict] gives indexes 0 and 2,
        // still ascending for orderedBullets.
        bullet->setValueForKey(static_cast<std::int64_t>(position), "index");
        bullets.emplace_back(bullet);
    }
    setValueForKey(Value(std::move(bullets)), "bullets");
}

// A new message starts unshown, with its creation time in timestamp.
void QZMessage::awakeFromInsert()
{
    QZManagedObject::awakeFromInsert();
    setValueForKey(Value::date(now()), "timestamp");
    setValueForKey(false, "hasBeenShown");
}

// Binds QZMessage to the Message entity, so fetches and creation yield QZMessage records.
void QZMessage::registerClass()
{
    QZManagedObjectClass::registerRecordClass<QZMessage>("QZMessage", "Message");
}

// Test helper: inserts, without saving, a message whose beginDate is one minute back, so
// displayablePredicate already matches, with a store action naming targetPack when given, and
// writes its banner.
std::shared_ptr<QZMessage> QZMessage::make(std::shared_ptr<QZContentPack> targetPack)
{
    static std::atomic<int> made{0};
    auto context = QZTesselContentManager::sharedManager()->contentPackManagedObjectContext();
    auto messageClass = QZManagedObjectClass::classNamed("QZMessage");
    auto message = std::dynamic_pointer_cast<QZMessage>(
        messageClass ? messageClass->createInManagedObjectContext(*context) : nullptr);
    if (!message) return nullptr;
    // test-message-1, test-message-2 and so on within the process; the same string names the
    // banner file.
    const std::string identifier = "test-message-" + std::to_string(++made);
    const std::string action =
        targetPack ? Value::dictionary({{"action", "store"}, {"pack", targetPack->identifier()}}).toJSON() : "";
    message->updateWithDictionary(Value::dictionary({{"identifier", identifier},
                                                     {"beginDate", static_cast<std::int64_t>(now()) - 60},
                                                     {"layoutStyle", "solidBody"},
                                                     {"action", action},
                                                     {"bannerImageIdentifier", identifier},
                                                     {"header", Value::dictionary({{"text", "A message"}})},
                                                     {"actionButtonText", Value::dictionary({{"text", "Open"}})},
                                                     {"dismissButtonText", Value::dictionary({{"text", "Close"}})}}));
    // A flat 300 x 200 point banner; PNG bytes, which the banner's reader takes as it takes JPEG.
    const CGFloat scale = UIScreen::mainScreen()->scale() > 1.0 ? 2 : 1;
    // Drawn at the scale bannerImageFilename assumes: 600 x 400 pixels when it adds @2x, 300 x 200
    // otherwise.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(300, 200), true, scale);
    UIColor::colorWithRed(0.2f, 0.4f, 0.6f, 1)->setFill();
    UIRectFill(CGRectMake(0, 0, 300, 200));
    auto banner = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    const std::string path = message->bannerImagePath();
    if (auto bytes = UIImagePNGRepresentation(banner); bytes && !path.empty()) QZWriteFileAtomically(path, *bytes);
    return message;
}

// A null message deletes every stored message; either way pending changes are saved and the
// display timestamp is removed, so the next messageToDisplay is not held back by spacing.
void QZMessage::registerMessageForTesting(std::shared_ptr<QZMessage> message)
{
    auto context = QZTesselContentManager::sharedManager()->contentPackManagedObjectContext();
    if (!message) {
        if (auto messageClass = QZManagedObjectClass::classNamed("QZMessage"))
            if (auto records = messageClass->fetchAllInManagedObjectContext(*context))
                for (const auto& record : *records) context->deleteObject(record);
    }
    std::shared_ptr<NSError> error;
    if (context->hasChanges() && !context->save(&error))
        NSLog("%s %@", "+[QZMessage registerMessageForTesting:]",
              NSStringWithFormat("save failed with error %@", error));
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kQZMessageDisplayTimestamp);
    defaults->synchronize();
}

}  // namespace tessel
