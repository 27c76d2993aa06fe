// What the recording thread tells the panel besides the captions, posted to
// it and never waited for. Nothing is posted when there is no panel.
#pragma once

// The recording's pictures begin: its first frame is taken now, and the
// elapsed time on the Start button counts from here (on a Wayland desktop
// the user may have spent many seconds in the desktop's sharing dialog
// since Start).
void tellPanelPicturesBegin();

// The recording thread has ended: the next recording may begin. Posted after
// recordingThreadActive() has turned false.
void tellPanelRecordingEnded();
