// What the user is told when a recording ended because its file could not
// be written.
#pragma once

#include "platform/types/win_types.h"

#include <cstdint>
#include <string>

// The message for a recording of fileName that ended on a failed write with
// result: the reason, from the system's error number errorNumber (ENOENT:
// the file or its folder was removed; 0: not known) when result is the
// disk's AVIERR_FILEWRITE, else the code of the failure; and how much the
// file holds, secondsRecorded, as the Start button counts it.
std::string writeFailureMessage(const std::string& fileName, HRESULT result, int errorNumber,
                                std::uint32_t secondsRecorded);
