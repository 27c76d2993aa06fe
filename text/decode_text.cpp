/*
 * Reverses tools/encipher.cpp pair by pair, carrying the rolling key along.
 */
#include "text/decode_text.h"

#include "text/cipher_scheme.h"

std::string decodeText(std::string_view letters, std::uint16_t key)
{
    std::string result(letters.size() / 2, '\0');
    for (std::size_t j = 0; j < result.size(); ++j) {
        const std::uint8_t enciphered = cipher::pairToByte(static_cast<unsigned char>(letters[2 * j]),
                                                           static_cast<unsigned char>(letters[2 * j + 1]));
        result[j] = static_cast<char>(enciphered ^ (key >> 8));
        // The key rolls on with the enciphered byte, not the plain one, just as the encipher tool
        // does; otherwise the bytes after the first would come out wrong.
        key = cipher::nextKey(key, enciphered);
    }
    return result;
}
