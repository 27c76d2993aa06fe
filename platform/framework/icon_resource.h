// What an icon or cursor handle points at. Framework-internal: the system's
// code only passes the handles around.
#pragma once

#include <QIcon>

namespace platform {

struct IconResource {
    // The picture of an icon from the program's resources; empty for a
    // standard cursor.
    QIcon image;
    // The shape of a standard cursor (LoadCursorA); an icon used as a cursor
    // shows its picture instead.
    Qt::CursorShape cursorShape = Qt::BitmapCursor;
};

} // namespace platform
