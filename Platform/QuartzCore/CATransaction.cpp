#include "QuartzCore/CATransaction.h"

#include "Dispatch/DispatchKeptPerThread.h"

#include <vector>

namespace tessel {

namespace {

struct DisableFlags : std::vector<bool> {};  // the disable flag of each open transaction

DisableFlags& stack()
{
    return keptPerThread<DisableFlags>();
}

}  // namespace

void CATransaction::begin()
{
    stack().push_back(disableActions());
}

void CATransaction::commit()
{
    if (!stack().empty()) stack().pop_back();
}

bool CATransaction::disableActions()
{
    return !stack().empty() && stack().back();
}

void CATransaction::setDisableActions(bool disable)
{
    if (stack().empty()) return;  // outside a transaction there is nothing to hold the flag
    stack().back() = disable;
}

int CATransaction::depth()
{
    return static_cast<int>(stack().size());
}

}  // namespace tessel
