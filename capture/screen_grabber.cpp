/*
 * Keeps one DirectDraw object and two surfaces in globals and copies the screen through them into
 * slots of frameBuffer. openScreenGrabber has to succeed before grabFrame runs, because grabFrame
 * uses the surfaces without testing for null. The frame geometry (bytesPerPixel, frameRowBytes,
 * captureHeight) has to be set before opening: the surface is made and checked against it, and the
 * row copy relies on that check. closeScreenGrabber ends the cycle and sets the pointers back to
 * null.
 */
#include "capture/screen_grabber.h"

#include "capture/cursor_overlay.h"
#include "capture/frame_geometry.h"
#include "platform/kernel/module_loader.h"
#include "shared/error_report.h"
#include "shared/recording_state.h"
#include "text/configuration_texts.h"


using namespace ddraw;

IDirectDraw* directDraw = nullptr;
IDirectDrawSurface* primarySurface = nullptr;
IDirectDrawSurface* captureSurface = nullptr;
DDSURFACEDESC captureLockDesc{};

namespace {

// Returning false lets a caller report and give up in one return statement.
bool fail(const char* what, HRESULT result)
{
    reportError(Subsystem::Capture, "screen grabber: %s (0x%08x)", what, static_cast<unsigned>(result));
    return false;
}

// The copy reads frameRowBytes from each of captureHeight surface rows, so
// the surface must hold at least that, in pixels of the frame's size. Gives
// the surface's pixel format on the way.
bool surfaceHoldsFrames(DDPIXELFORMAT& pixelFormat)
{
    // A trial lock is used because it fills in the real pitch, height and pixel format of the
    // surface.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (captureSurface->Lock(nullptr, &desc, DDLOCK_READONLY, nullptr) != DD_OK)
        return false;
    captureSurface->Unlock(nullptr);
    pixelFormat = desc.ddpfPixelFormat;
    // Rows may be padded, so a pitch larger than frameRowBytes is accepted. 32 bits give 4 bytes
    // per pixel, 16 bits give 2.
    return static_cast<std::int32_t>(desc.ddpfPixelFormat.dwRGBBitCount / 8) == bytesPerPixel &&
           desc.lPitch >= frameRowBytes &&
           static_cast<std::int32_t>(desc.dwHeight) >= recordingState.captureHeight;
}

} // namespace

bool openScreenGrabber(DDPIXELFORMAT* pixelFormat)
{
    platform::HMODULE library = platform::LoadLibraryA(directDrawLibraryText.c_str());
    if (!library) {
        reportError(Subsystem::Capture, "screen grabber: cannot load %s: %s", directDrawLibraryText.c_str(),
                    platform::lastLoadError());
        return false;
    }
    auto create = reinterpret_cast<DirectDrawCreateFn>(
        platform::GetProcAddress(library, directDrawEntryText.c_str()));
    if (!create)
        return fail("the screen module has no creation function", DDERR_GENERIC);
    // From here on a failure leaves what was already made in the globals; closeScreenGrabber
    // releases whichever of them are set.
    if (HRESULT r = create(nullptr, &directDraw, nullptr); r != DD_OK)
        return fail("cannot reach the display", r);
    if (HRESULT r = directDraw->SetCooperativeLevel(recordingState.dialogWindow, DDSCL_NORMAL);
        r != DD_OK)
        return fail("cooperative level refused", r);

    DDSURFACEDESC primary{};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DDSD_CAPS;
    primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (HRESULT r = directDraw->CreateSurface(&primary, &primarySurface, nullptr); r != DD_OK)
        return fail("cannot make the primary surface", r);

    DDSURFACEDESC capture{};
    capture.dwSize = sizeof capture;
    // dwFlags names the fields that count; without the height and width bits the two sizes would
    // be ignored.
    capture.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    capture.dwHeight = static_cast<DWORD>(recordingState.captureHeight);
    capture.dwWidth = static_cast<DWORD>(recordingState.captureWidth);
    capture.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    if (HRESULT r = directDraw->CreateSurface(&capture, &captureSurface, nullptr); r != DD_OK)
        return fail("cannot make the capture surface (is MIT-SHM available?)", r);
    DDPIXELFORMAT pixels{};
    if (!surfaceHoldsFrames(pixels))
        return fail("the capture surface does not match the display's pixel format",
                    DDERR_INVALIDPARAMS);

    // grabFrame passes this same description to each Lock, which needs dwSize filled in.
    captureLockDesc = DDSURFACEDESC{};
    captureLockDesc.dwSize = sizeof captureLockDesc;
    if (pixelFormat)
        *pixelFormat = pixels;
    return true;
}

void grabFrame(int slot)
{
    // A rectangle the screen does not cover is refused and the surface keeps
    // the previous frame's pixels, which are then captured again.
    captureSurface->BltFast(0, 0, primarySurface, &captureSourceRect, DDBLTFAST_WAIT);
    // The cursor goes into the off-screen copy, not onto the screen. The DC must be released
    // before the Lock below, since a surface stays locked while its DC is out.
    if (recordingState.drawCursor) {
        HDC dc = nullptr;
        if (captureSurface->GetDC(&dc) == DD_OK && dc) {
            drawCursorOverlay(dc);
            captureSurface->ReleaseDC(dc);
        }
    }
    // Without a lock there is no surface memory to read; the slot then keeps
    // the frame it held before.
    if (captureSurface->Lock(nullptr, &captureLockDesc, DDLOCK_READONLY, nullptr) != DD_OK)
        return;
    // Slot 1 starts frameSize bytes into frameBuffer. Source rows are lPitch apart, which can be
    // more than the frameRowBytes copied from each.
    copyRowsBottomUp(frameBuffer + static_cast<std::size_t>(slot) * frameSize,
                     static_cast<const BYTE*>(captureLockDesc.lpSurface), captureLockDesc.lPitch,
                     frameRowBytes, recordingState.captureHeight);
    captureSurface->Unlock(nullptr);
}

void closeScreenGrabber()
{
    // Any of the three may be null after a failed open. The surfaces go before the object that
    // created them.
    if (captureSurface)
        captureSurface->Release();
    if (primarySurface)
        primarySurface->Release();
    if (directDraw)
        directDraw->Release();
    captureSurface = nullptr;
    primarySurface = nullptr;
    directDraw = nullptr;
}
