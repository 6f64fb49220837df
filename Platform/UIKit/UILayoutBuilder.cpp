/*
 * Keeps the nib-name-to-builder table behind one mutex, so registration and lookup may run on any
 * thread.
 */
#include "UIKit/UILayoutBuilder.h"
#include "Dispatch/DispatchShutdown.h"

#include <map>
#include <mutex>

namespace tessel {

namespace {

struct Table {
    std::mutex lock;
    std::map<std::string, UILayoutBuilder> builders;
};

Table& table()
{
    static auto* shared =
        DispatchShutdown::freedAtUnload(new Table);  // outlives every static destructor that might read it
    return *shared;
}

}  // namespace

void UIRegisterLayoutBuilder(const std::string& nibName, UILayoutBuilder builder)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    if (builder)
        t.builders[nibName] = std::move(builder);
    else
        t.builders.erase(nibName);
}

UILayoutBuilder UILayoutBuilderForNibName(const std::string& nibName)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto found = t.builders.find(nibName);
    // A copy of the function is returned, so the caller runs it outside the lock, and a later
    // registration cannot replace it mid-call.
    return found == t.builders.end() ? UILayoutBuilder() : found->second;
}

}  // namespace tessel
