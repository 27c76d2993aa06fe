// The module's exports.
#include "platform/ddraw/direct_draw_object.h"
#include "platform/ddraw/screen_cast_session.h"

// The caller owns the returned object and gives it back through Release, which also ends any
// screen cast under way. Once the arguments have passed, a failure leaves *directDraw null.
extern "C" __attribute__((visibility("default"))) HRESULT
DirectDrawCreate(void* guid, ddraw::IDirectDraw** directDraw, void* outer)
{
    using namespace ddraw;
    // Only the active display (no driver GUID) and no aggregation.
    if (!directDraw || guid || outer)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    auto screen = ScreenConnection::open();
    if (!screen)
        return DDERR_GENERIC;
    *directDraw = new DirectDrawObject(std::move(screen));
    return DD_OK;
}

// See ScreenCastBeginFn.
extern "C" __attribute__((visibility("default"))) HRESULT
ScreenCastBegin(BOOL withCursor, RECT* monitor, ddraw::ScreenCastStoppedFn stopped)
{
    using namespace ddraw;
    // monitor is required because begin writes the rectangle through a reference; stopped may be
    // null, and begin then treats it as never asking to stop.
    if (!monitor)
        return DDERR_INVALIDPARAMS;
    return screenCastSession().begin(withCursor != FALSE, *monitor, stopped);
}

// See ScreenCastEndedFn.
extern "C" __attribute__((visibility("default"))) BOOL ScreenCastEnded()
{
    return ddraw::screenCastSession().ended() ? TRUE : FALSE;
}
