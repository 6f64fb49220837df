/*
 * Checks Value equality and hashing across the kinds it can hold: nil, null, booleans, integers,
 * reals, strings, arrays, dictionaries, colours, NSValue structs and wrapped CG objects. One table
 * of pairs states for each pair whether it is equal. The first test checks that equality agrees in
 * both directions and with the hashes. The second checks that equal values fall to one key in an
 * unordered_set, and the third that wrapped CG objects unwrap only as their own kind.
 */
#include "CoreGraphics/CGObjectValue.h"
#include "CoreGraphics/CGPath.h"
#include "Foundation/NSValue.h"
#include "Foundation/Value.h"
#include "UIKit/UIColor.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tessel {

namespace {

// One row of the table: two values and whether a == b must hold; name labels the row in failure
// traces.
struct Pair {
    const char* name;
    Value a;
    Value b;
    bool equal;
};

std::vector<Pair> pairs()
{
    CGMutablePathRef path1 = CGPathCreateMutable();
    CGPathAddRect(path1, nullptr, CGRectMake(0, 0, 4, 4));
    CGMutablePathRef path2 = CGPathCreateMutable();
    CGPathAddRect(path2, nullptr, CGRectMake(0, 0, 4, 4));
    auto color = UIColor::colorWithRed(1, 0.5f, 0, 1);
    // Numbers compare by value across bool, integer and real, so true equals 1 but not 2. The 2^53
    // + 1 row rules out comparing through a double, which would round the integer to 2^53 and find
    // them equal. White made with colorWithWhite equals whiteColor while the same white made from
    // RGB components does not, so colours compare by more than their component values.
    std::vector<Pair> table = {
        {"nil, nil", Value(), Value(), true},
        {"nil, null", Value(), Value::null(), false},
        {"null, null", Value::null(), Value::null(), true},
        {"YES, 1", true, 1, true},
        {"NO, 0.0", false, 0.0, true},
        {"YES, 2", true, 2, false},
        {"1, 1.0", 1, 1.0, true},
        {"1, 1.5", 1, 1.5, false},
        {"2^53 + 1, 2^53 as a real", (std::int64_t(1) << 53) + 1, 9007199254740992.0, false},
        {"0.0, -0.0", 0.0, -0.0, true},
        {"1, \"1\"", 1, "1", false},
        {"strings", "abc", std::string("abc"), true},
        {"strings differing", "abc", "abd", false},
        {"arrays of mixed numbers", Value::array({1, true, 2.0}), Value::array({1.0, 1, 2}), true},
        {"arrays of different length", Value::array({1}), Value::array({1, 1}), false},
        {"dictionaries", Value::dictionary({{"a", 1}, {"b", "x"}}), Value::dictionary({{"b", "x"}, {"a", 1.0}}), true},
        {"dictionaries differing", Value::dictionary({{"a", 1}}), Value::dictionary({{"a", 2}}), false},
        {"same colour twice", UIColor::colorWithWhite(1, 1), UIColor::whiteColor(), true},
        {"grey and RGB white", UIColor::colorWithRed(1, 1, 1, 1), UIColor::whiteColor(), false},
        {"colour with another alpha", color, color->colorWithAlphaComponent(0.5f), false},
        {"points", NSValue::valueWithCGPoint({1, 2}), NSValue::valueWithCGPoint({1, 2}), true},
        {"point and size of the same numbers", NSValue::valueWithCGPoint({1, 2}), NSValue::valueWithCGSize({1, 2}),
         false},
        {"rects", NSValue::valueWithCGRect(CGRectMake(0, -0.0f, 3, 4)),
         NSValue::valueWithCGRect(CGRectMake(0, 0, 3, 4)), true},
        {"transforms", NSValue::valueWithCGAffineTransform(CGAffineTransformMakeScale(2, 2)),
         NSValue::valueWithCGAffineTransform(CGAffineTransformMake(2, 0, 0, 2, 0, 0)), true},
        {"3-D transforms differing in perspective", NSValue::valueWithCATransform3D(CATransform3DIdentity),
         NSValue::valueWithCATransform3D([] {
             CATransform3D t;
             t.m34 = -1.0f / 500;
             return t;
         }()),
         false},
        {"ranges", NSValue::valueWithRange(NSMakeRange(2, 3)), NSValue::valueWithRange(NSMakeRange(2, 3)), true},
        {"wrapped colours", CGObjectValue::valueWithCGColor(color->CGColor()),
         CGObjectValue::valueWithCGColor(UIColor::colorWithRed(1, 0.5f, 0, 1)->CGColor()), true},
        {"wrapped equal paths", CGObjectValue::valueWithCGPath(path1), CGObjectValue::valueWithCGPath(path2), true},
        {"colour and its wrapped CGColor", color, CGObjectValue::valueWithCGColor(color->CGColor()), false},
    };
    // The paths are released before the table is returned and compared, so the rows depend on each
    // wrapped value keeping its path alive.
    CGPathRelease(path1);
    CGPathRelease(path2);
    return table;
}

TEST(ValueEqualityTest, PlatformEqualityAcrossKindsWithAgreeingHashes)
{
    for (const auto& p : pairs()) {
        SCOPED_TRACE(p.name);
        // Both operand orders are checked because equality crosses kinds, and every value must
        // also equal itself.
        EXPECT_EQ(p.a == p.b, p.equal);
        EXPECT_EQ(p.b == p.a, p.equal);
        EXPECT_TRUE(p.a == p.a);
        if (p.equal) {
            // Only equal pairs are required to hash alike; unequal pairs may collide.
            EXPECT_EQ(p.a.hash(), p.b.hash());
        }
    }
}

TEST(ValueEqualityTest, EqualValuesAreOneKeyInAHashedSet)
{
    std::unordered_set<Value> keys = {1,
                                      1.0,
                                      true,
                                      NSValue::valueWithCGPoint({1, 2}),
                                      NSValue::valueWithCGPoint({1, 2}),
                                      UIColor::whiteColor(),
                                      UIColor::colorWithWhite(1, 1),
                                      "1"};
    // 1, 1.0 and true make one key, the two points one, the two whites one, and "1" a fourth. That
    // holds only if hashes agree wherever equality crosses kinds.
    EXPECT_EQ(keys.size(), 4u);
}

TEST(ValueEqualityTest, WrappedCGObjectsComeBackOnlyAsTheirOwnKind)
{
    auto color = UIColor::redColor();
    Value boxed = CGObjectValue::valueWithCGColor(color->CGColor());
    // Unwrapping as the wrapped kind gives back the same CGColor pointer. Asking for another kind,
    // or unwrapping a plain number, gives nullptr.
    EXPECT_EQ(CGObjectValue::CGColorFromValue(boxed), color->CGColor());
    EXPECT_EQ(CGObjectValue::CGImageFromValue(boxed), nullptr);
    EXPECT_EQ(CGObjectValue::CGPathFromValue(Value(3)), nullptr);
    // Wrapping a null image gives nil rather than a wrapper around nullptr.
    EXPECT_TRUE(CGObjectValue::valueWithCGImage(nullptr).isNil());
    EXPECT_EQ(NSValue::valueWithCGRect(CGRectMake(0, 0, 3, 4.5f))->description(), "NSRect: {{0, 0}, {3, 4.5}}");
    // Reading a point out of a size value gives 0, not the size's numbers.
    EXPECT_EQ(NSValue::valueWithCGSize({2, 3})->CGPointValue().x, 0);
}

}  // namespace

}  // namespace tessel
