// The compressor manager: an in-process registry that maps (type, handler)
// to a driver procedure, and opens, drives and closes compressors through it.
#pragma once

#include "platform/vfw/driver_protocol.h"

namespace vfw {

struct Compressor;
using HIC = Compressor*;

constexpr unsigned int ICINSTALL_FUNCTION = 0x0001;

// Installs a driver procedure (passed as lParam with ICINSTALL_FUNCTION)
// under type and handler. Installing the same pair again replaces it.
bool ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, const char* description,
               unsigned int flags);

// Removes the installation of type and handler. Open compressors stay usable.
bool ICRemove(DWORD fccType, DWORD fccHandler, unsigned int flags);

// Opens a compressor. The handler is matched without regard to case; when
// no installation carries it, every driver installed for the type is asked
// in turn (DRV_OPEN with the requested handler) and the first that accepts
// is used. A driver is sent DRV_LOAD and DRV_ENABLE before its first open.
// Null when nothing accepts.
HIC ICOpen(DWORD fccType, DWORD fccHandler, unsigned int mode);

LRESULT ICSendMessage(HIC hic, unsigned int message, DWORD_PTR param1, DWORD_PTR param2);

// Sends DRV_CLOSE, and DRV_DISABLE and DRV_FREE after the driver's last
// open instance has closed.
LRESULT ICClose(HIC hic);

// The handler a compressor was opened with.
DWORD ICHandler(HIC hic);

} // namespace vfw
