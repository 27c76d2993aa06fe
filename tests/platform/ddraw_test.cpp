// The screen module loaded as the program loads it, on a virtual display:
// its refusals, blits of rectangles on and beyond the screen, and that
// loading it leaves the program's own X error traps working.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "platform/ddraw/ddraw.h"
#include "platform/kernel/module_loader.h"
#include "platform/x11/error_trap.h"
#include "tests/platform/ddraw_test_screen.h"

#include <vector>

using namespace ddraw;

namespace {

class DDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(screen.display(), nullptr) << "no display";
        // The program has its handler in place before it loads the module.
        x11::installErrorHandler();
        platform::HMODULE module = platform::LoadLibraryA("trelvik-ddraw.so");
        ASSERT_NE(module, nullptr) << platform::lastLoadError();
        auto create = reinterpret_cast<DirectDrawCreateFn>(
            platform::GetProcAddress(module, "DirectDrawCreate"));
        ASSERT_NE(create, nullptr);
        int guid = 0;
        IDirectDraw* none = nullptr;
        EXPECT_EQ(create(&guid, &none, nullptr), DDERR_INVALIDPARAMS);
        ASSERT_EQ(create(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(0, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC desc = describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
        ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    }

    void TearDown() override
    {
        if (primary)
            primary->Release();
        if (dd)
            dd->Release();
    }

    static DDSURFACEDESC describe(DWORD flags, DWORD caps, DWORD width = 0, DWORD height = 0)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        desc.ddsCaps.dwCaps = caps;
        desc.dwWidth = width;
        desc.dwHeight = height;
        return desc;
    }

    IDirectDrawSurface* offscreen(DWORD width, DWORD height)
    {
        DDSURFACEDESC desc =
            describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, width, height);
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    TestScreen screen;
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* primary = nullptr;
};

TEST_F(DDrawTest, SurfaceDescriptionsAreChecked)
{
    IDirectDrawSurface* s = nullptr;
    DDSURFACEDESC desc = describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
    desc.dwSize = 108;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_INVALIDPARAMS);
    desc = describe(0, DDSCAPS_PRIMARYSURFACE);
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_INVALIDCAPS);
    desc = describe(DDSD_CAPS | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN, 64);
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_INVALIDPARAMS);
    desc = describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 0, 16);
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(dd->SetCooperativeLevel(0, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
}

TEST_F(DDrawTest, LockDescribesTheSurfaceInTheScreensFormat)
{
    IDirectDrawSurface* s = offscreen(30, 20);
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_READONLY, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 30u);
    EXPECT_EQ(desc.dwHeight, 20u);
    EXPECT_NE(desc.lpSurface, nullptr);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(screen.bitsPerPixel()));
    EXPECT_GE(desc.lPitch, 30 * screen.bitsPerPixel() / 8);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, screen.pixel(255, 0, 0));

    // The memory is the surface's one way at a time: locked, no second lock,
    // no drawing context and no blit.
    DDSURFACEDESC again = desc;
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_READONLY, nullptr), DDERR_SURFACEBUSY);
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->BltFast(0, 0, primary, nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);

    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->pixels, desc.lpSurface);
    EXPECT_EQ(dc->width, 30);
    EXPECT_EQ(dc->height, 20);
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_READONLY, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_INVALIDPARAMS);
    s->Release();
}

TEST_F(DDrawTest, BlitsWholeRectanglesAndTheOnScreenPartOfThoseBeyondTheEdges)
{
    const LONG w = screen.width(), h = screen.height();
    const std::uint32_t blue = screen.pixel(0, 0, 255), red = screen.pixel(255, 0, 0);
    // Blue, with a red 2 x 2 mark by each edge, so that a misplaced part
    // shows.
    const RECT marks[] = {{w - 2, 20, w, 22}, {12, h - 2, 14, h}, {0, 20, 2, 22}, {w - 2, h - 2, w, h}};
    screen.fill(0, 0, w, h, blue);
    for (const RECT& m : marks)
        screen.fill(m.left, m.top, m.right - m.left, m.bottom - m.top, red);
    const auto expected = [&](LONG x, LONG y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0u;
        for (const RECT& m : marks)
            if (x >= m.left && x < m.right && y >= m.top && y < m.bottom)
                return red;
        return blue;
    };
    IDirectDrawSurface* s = offscreen(64, 32);
    ASSERT_NE(s, nullptr);
    // Every pixel of the surface against what the rectangle r should give.
    const auto mismatches = [&](const RECT& r) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_READONLY, nullptr), DD_OK);
        const auto* top = static_cast<const unsigned char*>(desc.lpSurface);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                wrong += screen.at(top + y * desc.lPitch, x) != expected(r.left + x, r.top + y);
        s->Unlock(nullptr);
        return wrong;
    };

    const RECT cases[] = {
        {10, 10, 74, 42},             // on the screen
        {w - 32, 10, w + 32, 42},     // beyond the right edge
        {10, h - 16, 74, h + 16},     // the bottom
        {-1, 10, 63, 42},             // the left
        {w - 16, h - 8, w + 48, h + 24}, // a corner
        {w + 10, 10, w + 74, 42},     // wholly off the screen: black
        {w - 63, 0, w + 1, 32},       // one column off
    };
    for (const RECT& r : cases) {
        RECT source = r;
        EXPECT_EQ(s->BltFast(0, 0, primary, &source, DDBLTFAST_WAIT), DD_OK) << r.left << ", " << r.top;
        EXPECT_EQ(mismatches(r), 0) << r.left << ", " << r.top;
    }

    RECT last{10, 10, 74, 42};
    ASSERT_EQ(s->BltFast(0, 0, primary, &last, DDBLTFAST_WAIT), DD_OK);
    screen.fill(0, 0, w, h, red);
    RECT refused[] = {
        {10, 10, 75, 42}, // wider than the surface
        {10, 10, 10, 42}, // empty
    };
    for (RECT& r : refused)
        EXPECT_EQ(s->BltFast(0, 0, primary, &r, DDBLTFAST_WAIT), DDERR_INVALIDRECT) << r.right;
    // Smaller than the surface: not offered.
    RECT smaller{10, 10, 42, 42};
    EXPECT_EQ(s->BltFast(0, 0, primary, &smaller, DDBLTFAST_WAIT), DDERR_UNSUPPORTED);
    // None of that changed the surface.
    EXPECT_EQ(mismatches(last), 0);
    s->Release();
}

TEST_F(DDrawTest, ProgramTrapsStillCatchTheirErrorsOnceTheModuleTrapsItsOwn)
{
    // Making a surface sets up the module's own copy of the error trap.
    IDirectDrawSurface* s = offscreen(16, 16);
    ASSERT_NE(s, nullptr);
    s->Release();

    x11::ErrorTrap trap(screen.display());
    XFreePixmap(screen.display(), 0x1F00001); // no such pixmap
    EXPECT_TRUE(trap.failed());
}

} // namespace
