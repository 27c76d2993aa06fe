// The constants of the text cipher, shared by the decoder and by
// tools/encipher, which makes the letter strings. A pair of letters (c1, c2)
// stands for the byte (R * c1 + c2 + A) mod 256; after each byte e the
// rolling key k becomes (P - (e + k) * M) mod 65536.
#pragma once

#include <cstdint>

namespace cipher {

constexpr unsigned radix = 26;             // R
constexpr unsigned letterOffset = 71;      // A
constexpr std::uint16_t keyMultiplier = 0x9E37; // M
constexpr std::uint16_t keyAddend = 0x6A09;     // P

// The letters the encipher writes: 'a' to 'z'. With R = 26, the pairs of
// these letters give 676 consecutive sums, so every byte has two or three
// spellings.
constexpr char firstLetter = 'a';
constexpr unsigned letterCount = 26;

constexpr std::uint8_t pairToByte(unsigned char c1, unsigned char c2)
{
    return static_cast<std::uint8_t>((radix * c1 + c2 + letterOffset) % 256);
}

constexpr std::uint16_t nextKey(std::uint16_t key, std::uint8_t enciphered)
{
    return static_cast<std::uint16_t>(keyAddend - (enciphered + key) * keyMultiplier);
}

} // namespace cipher
