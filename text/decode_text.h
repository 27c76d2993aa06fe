// Turns the texts that the program holds enciphered into plain text. Each
// call site builds its letter string in place and passes its own 16-bit key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Two letters make one byte; a trailing odd letter is ignored. Each byte is
// then combined by exclusive or with the high byte of a key that rolls on
// after every byte, so every result byte depends on the key and on all
// enciphered bytes before it. A zero byte stays in the result like any other.
// Reentrant; never fails.
std::string decodeText(std::string_view letters, std::uint16_t key);
