#include "platform/kernel/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace platform {

namespace {

thread_local std::string loadError;

std::string executableFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash)
        return {};
    return std::string(path, slash);
}

} // namespace

HMODULE LoadLibraryA(const char* fileName)
{
    if (!fileName || !*fileName || std::strchr(fileName, '/')) {
        // Only bare names: a path could point anywhere, the current
        // directory included.
        loadError = "not a bare library name";
        return nullptr;
    }
    std::string besideProgram = executableFolder() + "/" + fileName;
    void* handle = nullptr;
    if (access(besideProgram.c_str(), F_OK) == 0) {
        handle = dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
        // A name without a slash makes dlopen use the standard search
        // (LD_LIBRARY_PATH, the cache, the system folders), which never
        // includes the current directory unless the user put it there.
        handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        const char* err = dlerror();
        loadError = err ? err : "cannot load";
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return dlsym(reinterpret_cast<void*>(module), name);
}

const char* lastLoadError()
{
    return loadError.c_str();
}

} // namespace platform
