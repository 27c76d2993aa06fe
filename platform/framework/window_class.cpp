/*
 * Holds the process's registered window classes by name and its solid brushes by colour, both
 * under one lock, so these calls work from any thread. Entries are never removed, which keeps the
 * brush pointers and class names handed out valid while the maps exist.
 */
#include "platform/framework/window_class.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

namespace {

std::mutex classesMutex;
// Node-based, so the names handed out by GetClassInfoA stay put.
std::map<std::string, WNDCLASSA> classes;
std::map<COLORREF, std::unique_ptr<BrushObject>> brushes;

// Registered classes get atoms from here, as the system's class atoms do.
constexpr ATOM firstClassAtom = 0xC000;

} // namespace

HBRUSH CreateSolidBrush(COLORREF colour)
{
    std::lock_guard lock(classesMutex);
    // A colour asked for again yields the same brush; a new one starts as a null entry.
    auto& brush = brushes[colour];
    if (!brush)
        brush = std::make_unique<BrushObject>(BrushObject{colour});
    return brush.get();
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        !*windowClass->lpszClassName)
        return 0;
    std::lock_guard lock(classesMutex);
    const auto [it, added] = classes.try_emplace(windowClass->lpszClassName, *windowClass);
    if (!added)
        return 0;
    // The copied structure still points at the caller's name, which may not last; the map's key
    // does.
    it->second.lpszClassName = it->first.c_str();
    // The size already counts the new class: the first gets 0xC000, the second 0xC001.
    return static_cast<ATOM>(firstClassAtom + classes.size() - 1);
}

BOOL GetClassInfoA(const char* className, WNDCLASSA* windowClass)
{
    if (!className || !windowClass)
        return FALSE;
    std::lock_guard lock(classesMutex);
    const auto it = classes.find(className);
    if (it == classes.end())
        return FALSE;
    *windowClass = it->second;
    return TRUE;
}

} // namespace platform
