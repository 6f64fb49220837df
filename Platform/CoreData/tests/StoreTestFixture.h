/*
 * Provides the gtest fixture behind the store tests: a sandbox directory, a model from
 * makeStoreTestModel, and a store path inside the sandbox. Its helpers open a coordinator with
 * migrating options, attach a context, fetch and save. Each helper reports a failing NSError's
 * description through a non-fatal EXPECT, so the test keeps running. The fields are initialised in
 * declaration order, which is why sandbox must stay above path.
 */
#pragma once

#include "StoreTestModel.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSNotificationCenter.h"
#include "testing/TestSandbox.h"

#include <gtest/gtest.h>

namespace tessel {

class StoreTest : public ::testing::Test {
protected:
    using Objects = NSManagedObjectContext::Objects;

    // Each call makes a new coordinator on the same path. A null withModel uses the fixture's
    // model. On failure the coordinator is still returned, without a store.
    std::shared_ptr<NSPersistentStoreCoordinator> openStore(std::shared_ptr<NSManagedObjectModel> withModel = nullptr)
    {
        auto coordinator = NSPersistentStoreCoordinator::coordinator(withModel ? withModel : model);
        std::shared_ptr<NSError> error;
        EXPECT_TRUE(coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, migratingOptions(), &error))
            << (error ? error->localizedDescription() : "");
        return coordinator;
    }
    // The merge policy defaults to NSErrorMergePolicy unless a test passes another.
    static std::shared_ptr<NSManagedObjectContext> contextOn(const std::shared_ptr<NSPersistentStoreCoordinator>& c,
                                                             NSManagedObjectContextConcurrencyType type,
                                                             NSMergePolicyType policy = NSErrorMergePolicy)
    {
        auto context = NSManagedObjectContext::context(type);
        context->setPersistentStoreCoordinator(c);
        context->setMergePolicy(policy);
        return context;
    }
    // A limit of 0 is passed through as the fetch request's "no limit". A failed fetch records a
    // test failure and returns an empty list.
    static Objects fetch(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& entity,
                         std::shared_ptr<NSPredicate> predicate = nullptr,
                         std::vector<std::shared_ptr<NSSortDescriptor>> sorts = {}, std::size_t limit = 0)
    {
        auto request = NSFetchRequest::fetchRequestWithEntityName(entity);
        request->setPredicate(std::move(predicate));
        request->setSortDescriptors(std::move(sorts));
        request->setFetchLimit(limit);
        std::shared_ptr<NSError> error;
        auto result = context->executeFetchRequest(*request, &error);
        EXPECT_TRUE(result) << (error ? error->localizedDescription() : "");
        return result ? *result : Objects{};
    }
    static void save(const std::shared_ptr<NSManagedObjectContext>& context)
    {
        std::shared_ptr<NSError> error;
        EXPECT_TRUE(context->save(&error)) << (error ? error->localizedDescription() : "");
    }
    // Collects each object's "identifier" as a string, in the order the objects were given.
    static std::vector<std::string> identifiers(const Objects& objects)
    {
        std::vector<std::string> ids;
        for (const auto& o : objects) ids.push_back(o->valueForKey("identifier").stringValue());
        return ids;
    }

    // This must be declared before path, whose initialiser calls sandbox.path.
    TestSandbox sandbox;
    std::shared_ptr<NSManagedObjectModel> model = makeStoreTestModel();
    std::string path = sandbox.path("store.sqlite");
};

}  // namespace tessel
