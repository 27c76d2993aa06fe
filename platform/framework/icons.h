// Icons from the program's resources. An icon resource with id N is the
// image ":/icon/N" of the Qt resources linked into the program.
#pragma once

#include "platform/types/win_types.h"

class QIcon;

namespace platform {

struct IconResource;
using HICON = const IconResource*;
// A cursor handle; WM_QUERYDRAGICON answers with an icon.
using HCURSOR = HICON;

// The icon of that resource id, loaded once and shared for the life of the
// process; null when the program has no such resource.
HICON LoadIconA(UINT resourceId);

// The image of an icon; an empty icon for null.
QIcon iconImage(HICON icon);

} // namespace platform
