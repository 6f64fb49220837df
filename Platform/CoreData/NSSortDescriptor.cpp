/*
 * Orders two objects by one key path, with nil placed first and unlike kinds kept in a fixed
 * order, so sorting stays consistent.
 */
#include "CoreData/NSSortDescriptor.h"

#include "CoreData/NSManagedObject.h"
#include "CoreData/ValueComparison.h"

namespace tessel {

std::shared_ptr<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKey(std::string keyPath, bool ascending)
{
    return NSObject::create<NSSortDescriptor>([&](NSSortDescriptor& d) {
        d.keyPath_ = std::move(keyPath);
        d.ascending_ = ascending;
    });
}

int NSSortDescriptor::compareObject(NSManagedObject& a, NSManagedObject& b) const
{
    return compareValues(a.valueForKeyPath(keyPath_), b.valueForKeyPath(keyPath_));
}

int NSSortDescriptor::compareValues(const Value& x, const Value& y) const
{
    int result;
    if (x.isNil() || y.isNil()) {
        // Two nils are equal, and nil comes before any value: with x nil and y 3, the result is
        // -1.
        result = x.isNil() == y.isNil() ? 0 : (x.isNil() ? -1 : 1);
    } else if (auto c = storeValuesCompare(x, y)) {
        result = *c;
    } else {
        // Unlike kinds: a fixed order by kind keeps the sort consistent.
        int kx = static_cast<int>(x.kind()), ky = static_cast<int>(y.kind());
        result = kx < ky ? -1 : (kx > ky ? 1 : 0);
    }
    // Negation also reverses the nil rule, so nil sorts last when descending; in the example
    // above, the result becomes 1.
    return ascending_ ? result : -result;
}

}  // namespace tessel
