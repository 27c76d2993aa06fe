#include "platform/ddraw/shm_surface.h"

#include "platform/ddraw/primary_surface.h"
#include "platform/ddraw/screen_part.h"
#include "platform/x11/error_trap.h"

#include <X11/Xutil.h>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace ddraw {

namespace {

// X image sizes are 16-bit quantities.
constexpr int kMaxSide = 32767;

// The source rectangle, placed at (x, y), must lie inside the destination.
bool blitFits(const RECT& r, DWORD x, DWORD y, int destWidth, int destHeight)
{
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    return static_cast<long long>(x) + (r.right - r.left) <= destWidth &&
           static_cast<long long>(y) + (r.bottom - r.top) <= destHeight;
}

bool onScreen(const RECT& r, int screenWidth, int screenHeight)
{
    return r.left >= 0 && r.top >= 0 && r.right <= screenWidth && r.bottom <= screenHeight;
}

} // namespace

ShmSurface::ShmSurface(std::shared_ptr<ScreenConnection> screen) : screen_(std::move(screen))
{
    segment_.shmid = -1;
    segment_.shmaddr = reinterpret_cast<char*>(-1);
}

ShmSurface* ShmSurface::create(std::shared_ptr<ScreenConnection> screen, int width, int height,
                               HRESULT& result)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        result = DDERR_INVALIDPARAMS;
        return nullptr;
    }
    if (!screen->hasShm) {
        result = DDERR_UNSUPPORTED;
        return nullptr;
    }
    auto* surface = new ShmSurface(std::move(screen));
    result = surface->attach(width, height);
    if (result != DD_OK) {
        delete surface;
        return nullptr;
    }
    return surface;
}

HRESULT ShmSurface::attach(int width, int height)
{
    Display* display = screen_->display;
    image_ = XShmCreateImage(display, screen_->visual, screen_->depth, ZPixmap, nullptr,
                             &segment_, width, height);
    if (!image_)
        return DDERR_OUTOFMEMORY;
    size_t bytes = static_cast<size_t>(image_->bytes_per_line) * image_->height;
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0)
        return DDERR_OUTOFMEMORY;
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    image_->data = segment_.shmaddr;
    // The segment goes away once both sides have detached, even if this
    // process dies without cleaning up. The server may still attach to a
    // segment marked for removal on Linux.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
        image_->data = nullptr;
        return DDERR_OUTOFMEMORY;
    }
    // The server writes the screen's pixels into the segment.
    segment_.readOnly = False;
    x11::ErrorTrap trap(display);
    Status ok = XShmAttach(display, &segment_);
    // A server on another machine cannot reach our memory and refuses.
    if (trap.failed() || !ok)
        return DDERR_UNSUPPORTED;
    attached_ = true;
    dc_ = DeviceContext{reinterpret_cast<BYTE*>(image_->data),
                        image_->bytes_per_line,
                        image_->width,
                        image_->height,
                        static_cast<DWORD>(image_->bits_per_pixel),
                        static_cast<DWORD>(image_->red_mask),
                        static_cast<DWORD>(image_->green_mask),
                        static_cast<DWORD>(image_->blue_mask)};
    return DD_OK;
}

ShmSurface::~ShmSurface()
{
    Display* display = screen_->display;
    if (attached_) {
        x11::ErrorTrap trap(display);
        XShmDetach(display, &segment_);
    }
    if (image_) {
        image_->data = nullptr; // the segment is not Xlib's to free
        XDestroyImage(image_);
    }
    if (segment_.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(segment_.shmaddr);
}

HRESULT ShmSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect,
                            DWORD)
{
    auto* primary = dynamic_cast<PrimarySurface*>(source);
    if (!primary)
        return DDERR_UNSUPPORTED; // only the screen is a blit source here
    if (locked_ || dcOut_)
        return DDERR_SURFACEBUSY;
    if (const ScreenCastSession* cast = primary->screenCast()) {
        if (x != 0 || y != 0)
            return DDERR_UNSUPPORTED;
        return cast->copyTo(sourceRect, reinterpret_cast<BYTE*>(image_->data),
                            image_->bytes_per_line, image_->width, image_->height);
    }
    const ScreenConnection& screen = primary->screen();
    RECT r = sourceRect ? *sourceRect : RECT{0, 0, screen.width, screen.height};
    if (!blitFits(r, x, y, image_->width, image_->height))
        return DDERR_INVALIDRECT;
    // The server fills the whole image from one request, so the rectangle
    // must cover the surface exactly.
    if (x != 0 || y != 0 || r.right - r.left != image_->width ||
        r.bottom - r.top != image_->height)
        return DDERR_UNSUPPORTED;
    x11::ErrorTrap trap(screen_->display);
    const bool ok = onScreen(r, screen.width, screen.height)
                        ? XShmGetImage(screen_->display, screen.root, image_, r.left, r.top, AllPlanes)
                        : readPartlyOnScreen(screen, r);
    // The screen may have shrunk since it was measured: the server refuses
    // and the surface keeps what it held.
    if (trap.failed() || !ok)
        return DDERR_SURFACELOST;
    return DD_OK;
}

// A rectangle reaching beyond the screen, such as a capture frame dragged
// partly off it: the server gives only what is on the screen, so that part
// is read into the start of the surface's memory, at the pitch of an image
// of its width, and then laid out in place with the rest black.
bool ShmSurface::readPartlyOnScreen(const ScreenConnection& screen, const RECT& r)
{
    const ScreenPart part = onScreenPart(r, screen.width, screen.height);
    XImage packed = *image_;
    if (!part.empty()) {
        packed.width = part.width;
        packed.height = part.height;
        packed.bytes_per_line = (part.width * image_->bits_per_pixel + image_->bitmap_pad - 1) /
                                image_->bitmap_pad * (image_->bitmap_pad / 8);
        if (!XShmGetImage(screen_->display, screen.root, &packed, part.screenLeft, part.screenTop,
                          AllPlanes))
            return false;
    }
    placeOnBlack(reinterpret_cast<unsigned char*>(image_->data), image_->bytes_per_line,
                 image_->height, part, packed.bytes_per_line, image_->bits_per_pixel / 8);
    return true;
}

HRESULT ShmSurface::GetDC(HDC* dc)
{
    if (!dc)
        return DDERR_INVALIDPARAMS;
    if (!dcOffered_)
        return DDERR_UNSUPPORTED;
    if (locked_ || dcOut_)
        return DDERR_SURFACEBUSY;
    dcOut_ = true;
    *dc = &dc_;
    return DD_OK;
}

HRESULT ShmSurface::ReleaseDC(HDC dc)
{
    if (!dcOut_ || dc != &dc_)
        return DDERR_INVALIDPARAMS;
    dcOut_ = false;
    return DD_OK;
}

HRESULT ShmSurface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, void*)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    if (rect)
        return DDERR_UNSUPPORTED;
    if (locked_ || dcOut_)
        return DDERR_SURFACEBUSY;
    locked_ = true;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE |
                    DDSD_PIXELFORMAT;
    desc->dwHeight = static_cast<DWORD>(image_->height);
    desc->dwWidth = static_cast<DWORD>(image_->width);
    desc->lPitch = image_->bytes_per_line;
    desc->lpSurface = image_->data;
    desc->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc->ddpfPixelFormat = DDPIXELFORMAT{
        dc_.redMask ? DDPF_RGB : DDPF_PALETTEINDEXED8, dc_.bitsPerPixel, dc_.redMask,
        dc_.greenMask, dc_.blueMask};
    return DD_OK;
}

HRESULT ShmSurface::Unlock(void*)
{
    if (!locked_)
        return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

ULONG ShmSurface::Release()
{
    delete this;
    return 0;
}

} // namespace ddraw
