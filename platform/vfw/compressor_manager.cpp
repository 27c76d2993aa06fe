/*
 * Keeps a list of installed driver procedures and opens compressors through them, counting the
 * open instances of each procedure so that load and enable come before the first open, and disable
 * and free after the last close. ICOpen looks for the handler first and then offers the request to
 * the drivers of the type in installation order. The handle it returns carries the procedure
 * itself, so messages and closing do not consult the list again.
 */
#include "platform/vfw/compressor_manager.h"

#include <cctype>
#include <map>
#include <mutex>
#include <vector>

namespace vfw {

// driverId is the driver's own answer to DRV_OPEN, and fccHandler is the handler asked for, which
// may differ from the installed one.
struct Compressor {
    DriverProcFn proc;
    DWORD_PTR driverId;
    DWORD fccType;
    DWORD fccHandler;
};

namespace {

struct Installation {
    DWORD fccType;
    DWORD fccHandler;
    DriverProcFn proc;
};

// Guards both containers and is held while a driver is opened or closed. It is not recursive, so a
// driver must not install, remove, open or close from within those messages.
std::mutex registryMutex;
std::vector<Installation> installations;
// Keyed by procedure, so one driver installed under two handlers shares a single count.
std::map<DriverProcFn, int> openCounts;  // open instances per driver

// Lowers each byte in its place, so 'XVID' and 'xvid' compare equal.
DWORD lowerFourCC(DWORD fcc)
{
    DWORD out = 0;
    for (int i = 0; i < 4; ++i) {
        auto c = static_cast<unsigned char>(fcc >> (8 * i));
        out |= static_cast<DWORD>(std::tolower(c)) << (8 * i);
    }
    return out;
}

bool sameHandler(DWORD a, DWORD b)
{
    return lowerFourCC(a) == lowerFourCC(b);
}

// Opens one instance of a driver; null when the driver refuses.
HIC openWith(DriverProcFn proc, DWORD fccType, DWORD fccHandler, unsigned int mode)
{
    // Needs registryMutex held. A new entry starts at 0, and the count rises only once the open
    // has succeeded.
    int& count = openCounts[proc];
    if (count == 0) {
        if (proc(0, nullptr, DRV_LOAD, 0, 0) == 0)
            return nullptr;
        proc(0, nullptr, DRV_ENABLE, 0, 0);
    }
    ICOPEN open{};
    open.dwSize = sizeof open;
    open.fccType = fccType;
    open.fccHandler = fccHandler;
    open.dwFlags = mode;
    auto id = static_cast<DWORD_PTR>(proc(0, nullptr, DRV_OPEN, 0, reinterpret_cast<LPARAM>(&open)));
    if (id == 0) {
        // A refused first open undoes the load; with other instances open the driver stays loaded.
        if (count == 0) {
            proc(0, nullptr, DRV_DISABLE, 0, 0);
            proc(0, nullptr, DRV_FREE, 0, 0);
        }
        return nullptr;
    }
    ++count;
    return new Compressor{proc, id, fccType, fccHandler};
}

} // namespace

bool ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, const char*, unsigned int flags)
{
    if (!(flags & ICINSTALL_FUNCTION) || lParam == 0)
        return false;
    auto proc = reinterpret_cast<DriverProcFn>(lParam);
    std::lock_guard lock(registryMutex);
    for (auto& inst : installations) {
        if (inst.fccType == fccType && sameHandler(inst.fccHandler, fccHandler)) {
            // Compressors already open keep the procedure they were opened with.
            inst.proc = proc;
            return true;
        }
    }
    installations.push_back({fccType, fccHandler, proc});
    return true;
}

bool ICRemove(DWORD fccType, DWORD fccHandler, unsigned int)
{
    std::lock_guard lock(registryMutex);
    for (auto it = installations.begin(); it != installations.end(); ++it) {
        if (it->fccType == fccType && sameHandler(it->fccHandler, fccHandler)) {
            installations.erase(it);
            return true;
        }
    }
    return false;
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, unsigned int mode)
{
    std::lock_guard lock(registryMutex);
    for (const auto& inst : installations) {
        // A matching handler settles the result: if its driver refuses, null is returned and no
        // other driver is tried.
        if (inst.fccType == fccType && sameHandler(inst.fccHandler, fccHandler))
            return openWith(inst.proc, fccType, fccHandler, mode);
    }
    for (const auto& inst : installations) {
        if (inst.fccType != fccType)
            continue;
        if (HIC hic = openWith(inst.proc, fccType, fccHandler, mode))
            return hic;
    }
    return nullptr;
}

LRESULT ICSendMessage(HIC hic, unsigned int message, DWORD_PTR param1, DWORD_PTR param2)
{
    if (!hic)
        return ICERR_BADHANDLE;
    // Runs without the lock, so the caller must keep the handle open until the call returns.
    return hic->proc(hic->driverId, reinterpret_cast<HDRVR>(hic), message,
                     static_cast<LPARAM>(param1), static_cast<LPARAM>(param2));
}

LRESULT ICClose(HIC hic)
{
    if (!hic)
        return ICERR_BADHANDLE;
    std::lock_guard lock(registryMutex);
    hic->proc(hic->driverId, reinterpret_cast<HDRVR>(hic), DRV_CLOSE, 0, 0);
    // The entry stays in the map at 0, which makes the next open load the driver again.
    int& count = openCounts[hic->proc];
    if (--count == 0) {
        hic->proc(0, nullptr, DRV_DISABLE, 0, 0);
        hic->proc(0, nullptr, DRV_FREE, 0, 0);
    }
    delete hic;
    return ICERR_OK;
}

DWORD ICHandler(HIC hic)
{
    return hic ? hic->fccHandler : 0;
}

} // namespace vfw
