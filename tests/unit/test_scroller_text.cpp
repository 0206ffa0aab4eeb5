/*
 * Checks the text from democore::orviScrollerText() for length, character range and balanced
 * quotes, without comparing its whole wording, so messages can be edited freely within those
 * limits.
 */
#include "ScrollerText.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScrollerText, IsOneLineOfPrintableAsciiOfAboutThreeThousandFourHundredCharacters) {
    const std::string text = democore::orviScrollerText();
    EXPECT_GE(text.size(), 3350u);
    EXPECT_LE(text.size(), 3450u);
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the cast, bytes above 127 would be negative where char is signed.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        ASSERT_TRUE(c >= 32 && c <= 126) << "character " << static_cast<int>(c) << " at " << i;
    }
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(ScrollerText, IsMadeOfQuotedMessagesWithSenders) {
    const std::string text = democore::orviScrollerText();
    EXPECT_EQ(text.front(), '"');
    size_t quotes = 0;
    for (char c : text)
        quotes += c == '"' ? 1 : 0;
    EXPECT_EQ(quotes % 2, 0u);
    EXPECT_GE(quotes / 2, 25u);
    EXPECT_NE(text.find("\" - "), std::string::npos);
}
