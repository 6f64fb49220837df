// The fetched-results controller keeps its answer current: its context's own saves and the saves
// of another context merged into it show in fetchedObjects, without a new controller.

#include "CoreData/NSFetchedResultsController.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchRunLoop.h"
#include "StoreTestFixture.h"

namespace tessel {

namespace {

// Records the delegate's calls in order, so the test can check that one save brings exactly one
// will/did pair.
struct ChangeRecorder : NSFetchedResultsControllerDelegate {
    std::vector<std::string> calls;
    void controllerWillChangeContent(NSFetchedResultsController*) override { calls.push_back("will"); }
    void controllerDidChangeContent(NSFetchedResultsController*) override { calls.push_back("did"); }
};

// Inserts an object of `entity` with the given identifier and index; it stays unsaved until the
// caller saves.
std::shared_ptr<NSManagedObject> insert(const std::shared_ptr<NSManagedObjectContext>& context,
                                        const std::string& entity, const std::string& identifier, int index)
{
    auto pack = context->insertNewObjectForEntityForName(entity);
    pack->setValueForKey(Value(identifier), "identifier");
    pack->setValueForKey(Value(index), "index");
    return pack;
}

TEST_F(StoreTest, FetchedObjectsFollowTheContextsSavesAndMerges)
{
    auto mainContext = contextOn(openStore(), NSMainQueueConcurrencyType, NSMergeByPropertyStoreTrumpMergePolicy);
    insert(mainContext, "FramePack", "b", 2);
    // An EffectPack row that the FramePack request must never answer, saved alongside the
    // FramePack "b".
    insert(mainContext, "EffectPack", "other", 0);
    save(mainContext);

    auto request = NSFetchRequest::fetchRequestWithEntityName("FramePack");
    // Ascending by index, so the merged "c" (index 0) sorts ahead of "a" (1) and "b" (2).
    request->setSortDescriptors({NSSortDescriptor::sortDescriptorWithKey("index", true)});
    auto controller = NSFetchedResultsController::make(request, mainContext);
    auto recorder = std::make_shared<ChangeRecorder>();
    controller->setDelegate(recorder);
    // fetchedObjects stays empty until performFetch, even though the store already holds "b".
    EXPECT_TRUE(controller->fetchedObjects().empty());  // nothing before the first fetch
    std::shared_ptr<NSError> error;
    ASSERT_TRUE(controller->performFetch(&error));
    EXPECT_EQ(identifiers(controller->fetchedObjects()), (std::vector<std::string>{"b"}));

    insert(mainContext, "FramePack", "a", 1);
    EXPECT_EQ(controller->fetchedObjects().size(), 1u);  // unsaved: the answer waits for the save
    save(mainContext);
    EXPECT_EQ(identifiers(controller->fetchedObjects()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will", "did"}));

    // Another coordinator's save, merged on the main queue as the content manager merges.
    auto update = contextOn(openStore(), NSPrivateQueueConcurrencyType, NSMergeByPropertyObjectTrumpMergePolicy);
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSManagedObjectContextDidSaveNotification, update, [mainContext](const std::shared_ptr<NSNotification>& n) {
            // The notification arrives on the saving context's queue; the merge is hopped onto the
            // main queue, where mainContext and the controller live.
            dispatch_async(dispatch_get_main_queue(),
                           [mainContext, n] { mainContext->mergeChangesFromContextDidSaveNotification(n); });
        });
    update->performBlock([update] {
        insert(update, "FramePack", "c", 0);
        update->save(nullptr);
    });
    // Spins the main run loop until the merge has reached the controller and it holds three
    // objects, or until the limit of 10 passes.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return controller->fetchedObjects().size() == 3; }, 10));
    EXPECT_EQ(identifiers(controller->fetchedObjects()), (std::vector<std::string>{"c", "a", "b"}));
    // Removed here so that later saves of `update` no longer post into a block that holds
    // mainContext.
    NSNotificationCenter::defaultCenter()->removeObserver(token);

    // A controller let go follows nothing.
    std::weak_ptr<NSFetchedResultsController> gone = controller;
    // The test holds the only strong reference to the controller, so releasing it here must free
    // it; the expiry check proves the context keeps no strong hold on it.
    controller.reset();
    EXPECT_TRUE(gone.expired());
    // A save after the release must not reach the freed controller or its delegate; the test
    // passes if this runs without fault.
    insert(mainContext, "FramePack", "d", 4);
    save(mainContext);
}

}  // namespace

}  // namespace tessel
