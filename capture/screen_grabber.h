// Reads the capture rectangle of the screen into a frame slot, through the
// screen module: the rectangle is blitted from the primary surface (the
// screen) into an off-screen surface of the capture size, the cursor is drawn
// into that surface when asked for, and its rows are copied bottom-up into
// the slot.
#pragma once

#include "platform/ddraw/ddraw.h"

// Valid from a successful openScreenGrabber until closeScreenGrabber.
extern ddraw::IDirectDraw* directDraw;
extern ddraw::IDirectDrawSurface* primarySurface;
extern ddraw::IDirectDrawSurface* captureSurface;
extern ddraw::DDSURFACEDESC captureLockDesc;

// Loads the screen module and makes the two surfaces. Needs the frame
// geometry of the recording. False when the module, its creation function or
// a surface cannot be had, or the surface's pixels do not have the size the
// frame geometry expects. On success, pixelFormat (when given) is the
// capture surface's pixel format: bits per pixel and colour masks.
bool openScreenGrabber(ddraw::DDPIXELFORMAT* pixelFormat = nullptr);

// Fills slot 0 or 1 of frameBuffer with the screen's captureSourceRect, the
// cursor drawn in when recordingState.drawCursor is set. A rectangle the
// screen does not cover leaves the surface, and so the frame, as the
// previous grab left it.
void grabFrame(int slot);

// Releases the surfaces and the DirectDraw object.
void closeScreenGrabber();
