/*
 * A date is one double of seconds since 1970. Every factory goes through
 * dateWithTimeIntervalSince1970, which creates the object with initWithTimeIntervalSince1970 as
 * its initialiser. The now-based calls read DispatchClock at the moment they run, so their results
 * follow the clock.
 */
#include "Foundation/NSDate.h"

#include "Dispatch/DispatchClock.h"

#include <cmath>
#include <ctime>
#include <functional>

namespace tessel {

std::shared_ptr<NSDate> NSDate::date()
{
    return dateWithTimeIntervalSince1970(DispatchClock::secondsSince1970());
}

std::shared_ptr<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds)
{
    return dateWithTimeIntervalSince1970(DispatchClock::secondsSince1970() + seconds);
}

std::shared_ptr<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds)
{
    return NSObject::create<NSDate>(&NSDate::initWithTimeIntervalSince1970, seconds);
}

NSTimeInterval NSDate::timeIntervalSinceNow() const
{
    // The clock is read afresh on each call. A date made 5 s ahead answers 5, then 3 once the
    // clock has moved 2 s.
    return secondsSince1970_ - DispatchClock::secondsSince1970();
}

NSTimeInterval NSDate::timeIntervalSinceDate(const NSDate& other) const
{
    return secondsSince1970_ - other.secondsSince1970_;
}

std::shared_ptr<NSDate> NSDate::dateByAddingTimeInterval(NSTimeInterval seconds) const
{
    return dateWithTimeIntervalSince1970(secondsSince1970_ + seconds);
}

NSComparisonResult NSDate::compare(const NSDate& other) const
{
    if (secondsSince1970_ < other.secondsSince1970_) return NSOrderedAscending;
    if (secondsSince1970_ > other.secondsSince1970_) return NSOrderedDescending;
    return NSOrderedSame;
}

bool NSDate::isEqual(const NSObject& other) const
{
    auto* date = dynamic_cast<const NSDate*>(&other);
    return date && isEqualToDate(*date);
}

std::size_t NSDate::hash() const
{
    return std::hash<double>()(secondsSince1970_);
}

std::string NSDate::description() const
{
    // floor rather than truncation keeps times before 1970 in the right second: -0.5 becomes -1
    // and prints as 1969-12-31 23:59:59. Fractions of a second are dropped from the text.
    auto whole = static_cast<std::time_t>(std::floor(secondsSince1970_));
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

}  // namespace tessel
