/*
 * Tests key-value observation on a struct that brackets each write with will-change and did-change
 * calls. Observers of a key are called with prior true before the write and false after it.
 * Observers of other keys stay silent, and an observer removed while being notified is not called
 * again.
 */
#include "Foundation/NSKeyValueObserving.h"

#include <gtest/gtest.h>

namespace tessel {

namespace {

struct Thing : NSKeyValueObservable {
    int size = 0;
    void setSize(int s)
    {
        willChangeValueForKey("size");
        size = s;
        didChangeValueForKey("size");
    }
};

TEST(NSKeyValueObservingTest, ObserversOfAKeyHearBeforeAndAfterItsChanges)
{
    Thing thing;
    std::vector<std::string> heard;
    auto a = thing.addObserverForKey("size", [&](const std::string& key, bool prior) {
        heard.push_back(key + (prior ? " before " : " after ") + std::to_string(thing.size));
    });
    thing.addObserverForKey("colour", [&](const std::string&, bool) { heard.push_back("colour"); });
    thing.setSize(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"size before 0", "size after 3"}));

    // An observer removed while being told is not told again, even in the same round.
    heard.clear();
    // b is declared before it is assigned so the block can capture it by reference and remove
    // itself by the id it was given.
    unsigned long b = 0;
    b = thing.addObserverForKey("size", [&](const std::string&, bool) {
        heard.push_back("b");
        thing.removeObserver(b);
    });
    thing.removeObserver(a);
    // Only one "b" is expected: b removes itself during the before-change call, so the
    // after-change call skips it, and a was removed beforehand.
    thing.setSize(4);
    EXPECT_EQ(heard, std::vector<std::string>{"b"});
}

}  // namespace

}  // namespace tessel
