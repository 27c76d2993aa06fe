#include "text/decode_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

// Worked by hand from the scheme (R 26, A 71, M 0x9E37, P 0x6A09):
//   "ab": e0 = (26*97 + 98 + 71) mod 256 = 0x83; 0x83 ^ 0x12 = 0x91
//   k1 = (0x6A09 - (0x83 + 0x1234) * 0x9E37) mod 65536 = 0x72B8
//   "cd": e1 = (26*99 + 100 + 71) mod 256 = 0xB9; 0xB9 ^ 0x72 = 0xCB
// The key rolls on from the enciphered byte 0x83, not from the result 0x91.
TEST(DecodeText, FollowsTheScheme)
{
    EXPECT_EQ(decodeText("abcd", 0x1234), bytes({0x91, 0xCB}));
}

TEST(DecodeText, TwoLettersMakeOneByteAndAnOddLetterIsIgnored)
{
    struct Case {
        const char* letters;
        std::size_t size;
    } cases[] = {{"", 0}, {"q", 0}, {"ab", 1}, {"abcd", 2}, {"abcdz", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(decodeText(c.letters, 0x1234).size(), c.size) << '"' << c.letters << '"';
    EXPECT_EQ(decodeText("abcdz", 0x1234), decodeText("abcd", 0x1234));
}

TEST(DecodeText, FirstByteDependsOnlyOnFirstPairAndKeyHighByte)
{
    const std::string base = decodeText("abcd", 0x1234);
    const std::string otherSecondPair = decodeText("abce", 0x1234);
    const std::string otherLowKeyByte = decodeText("abcd", 0x12FF);
    EXPECT_EQ(otherSecondPair[0], base[0]);
    EXPECT_NE(otherSecondPair[1], base[1]);
    EXPECT_EQ(otherLowKeyByte[0], base[0]);
    EXPECT_NE(otherLowKeyByte[1], base[1]);
    EXPECT_NE(decodeText("abcd", 0x1334)[0], base[0]);
}

TEST(DecodeText, ChangingOneByteChangesEveryByteAfterIt)
{
    const std::string base = decodeText("abcdefgh", 0x1234);
    const std::string changed = decodeText("abcxefgh", 0x1234);
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[0], base[0]);
    for (std::size_t j = 1; j < 4; ++j)
        EXPECT_NE(changed[j], base[j]) << "byte " << j;
}

TEST(DecodeText, ZeroByteStaysInTheResult)
{
    // With key 0x83xx the first pair "ab" (enciphered 0x83) decodes to 0.
    // Search a second pair that decodes to 0 too, then a non-zero third.
    std::string letters = "ab";
    for (char c1 = 'a'; c1 <= 'z' && letters.size() == 2; ++c1)
        for (char c2 = 'a'; c2 <= 'z'; ++c2)
            if (decodeText(letters + c1 + c2, 0x8300)[1] == '\0') {
                letters += {c1, c2};
                break;
            }
    ASSERT_EQ(letters.size(), 4u);
    letters += "zz";
    const std::string text = decodeText(letters, 0x8300);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], '\0');
    EXPECT_EQ(std::strlen(text.c_str()), 0u);
}

} // namespace
