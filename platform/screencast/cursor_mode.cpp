/*
 * Picks the first mode of a fixed preference list whose bit is set in available.
 */
#include "platform/screencast/cursor_mode.h"

#include <span>

namespace screencast {

std::uint32_t chooseCursorMode(bool withCursor, std::uint32_t available)
{
    // In order of preference.
    static constexpr std::uint32_t kWithCursor[] = {kCursorEmbedded, kCursorMetadata, kCursorHidden};
    // kCursorEmbedded is left out because the cursor would be part of the picture: with available
    // at 2, the result is 0.
    static constexpr std::uint32_t kWithoutCursor[] = {kCursorHidden, kCursorMetadata};
    for (std::uint32_t mode : withCursor ? std::span<const std::uint32_t>(kWithCursor)
                                         : std::span<const std::uint32_t>(kWithoutCursor))
        if (available & mode)
            return mode;
    return 0;
}

} // namespace screencast
