/*
 * Loads icons on first request into a mutex-guarded map that owns them; no entry is erased, so
 * handles can be shared.
 */
#include "platform/framework/icons.h"

#include "platform/framework/icon_resource.h"

#include <QFile>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

std::mutex iconsMutex;
std::map<UINT, std::unique_ptr<IconResource>> icons;

} // namespace

HICON LoadIconA(UINT resourceId)
{
    std::lock_guard lock(iconsMutex);
    // A missing resource leaves an empty slot, so the next call for that id checks the path again.
    auto& slot = icons[resourceId];
    if (!slot) {
        const QString path = QStringLiteral(":/icon/%1").arg(resourceId);
        if (!QFile::exists(path))
            return nullptr;
        slot = std::make_unique<IconResource>(IconResource{QIcon(path)});
    }
    return slot.get();
}

QIcon iconImage(HICON icon)
{
    return icon ? icon->image : QIcon();
}

} // namespace platform
