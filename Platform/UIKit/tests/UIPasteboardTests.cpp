/*
 * Checks named pasteboards: asking without create finds nothing for an unknown name, asking with
 * create makes one holding no string, later lookups return that same object with its text, another
 * name is a separate board, and nullopt clears the text.
 */
#include <gtest/gtest.h>

#include "UIKit/UIPasteboard.h"

namespace tessel {

TEST(UIPasteboardTest, NamedPasteboardsAreMadeOnlyWhenAskedAndKeepTheirText)
{
    EXPECT_EQ(UIPasteboard::pasteboardWithName("absent", false), nullptr);
    std::shared_ptr<UIPasteboard> made = UIPasteboard::pasteboardWithName("named", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->string(), std::nullopt);
    made->setString("text");
    EXPECT_EQ(UIPasteboard::pasteboardWithName("named", false), made);
    EXPECT_EQ(UIPasteboard::pasteboardWithName("named", false)->string(), "text");
    EXPECT_EQ(UIPasteboard::pasteboardWithName("other", true)->string(), std::nullopt);
    made->setString(std::nullopt);
    EXPECT_EQ(made->string(), std::nullopt);
}

}  // namespace tessel
