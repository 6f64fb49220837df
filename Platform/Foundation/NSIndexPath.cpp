/*
 * An index path is built once through a creation lambda that sets both fields. Comparison,
 * equality, hash and text all derive from section and row alone.
 */
#include "Foundation/NSIndexPath.h"

#include "Foundation/NSString.h"

namespace tessel {

std::shared_ptr<NSIndexPath> NSIndexPath::indexPathForRowInSection(NSInteger row, NSInteger section)
{
    // Row comes first in the arguments, but section comes first in comparison and in the text.
    return NSObject::create<NSIndexPath>([&](NSIndexPath& path) {
        path.section_ = section;
        path.row_ = row;
    });
}

NSComparisonResult NSIndexPath::compare(const NSIndexPath& other) const
{
    if (section_ != other.section_) return section_ < other.section_ ? NSOrderedAscending : NSOrderedDescending;
    if (row_ != other.row_) return row_ < other.row_ ? NSOrderedAscending : NSOrderedDescending;
    return NSOrderedSame;
}

bool NSIndexPath::isEqual(const NSObject& other) const
{
    auto* path = dynamic_cast<const NSIndexPath*>(&other);
    return path && compare(*path) == NSOrderedSame;
}

std::size_t NSIndexPath::hash() const
{
    // Section fills the upper 32 bits and row the lower ones: section 1, row 2 hashes the value
    // 0x100000002.
    return std::hash<long long>()((static_cast<long long>(section_) << 32) ^ static_cast<unsigned>(row_));
}

std::string NSIndexPath::description() const
{
    return NSStringWithFormat("<NSIndexPath: {%d, %d}>", section_, row_);
}

}  // namespace tessel
