// Follows how long frames take to compress and decides the encoder's
// analysis effort from it: a machine that cannot compress a frame within the
// frame interval gets a lower effort, step by step, so that it keeps every
// frame at a few more bits instead of losing frames; with room to spare the
// effort goes back up, step by step, to the normal one.
//
// Level 0 is the normal effort; higher levels analyse less (effort_levels.h
// says what each level does). Pure logic: the caller measures the time.
//
// How fast it reacts. The time of each frame that is not a key frame goes
// into a running average that gives the newest frame a quarter of the
// weight; a frame counts at most twice the interval, so that one stall (the
// machine swapping for a moment) does not take the effort down several
// levels. When the average is above 90 % of the frame interval, the effort
// steps down one level, and again after every 3 more frames as long as it
// stays there; when the average is above the interval itself, frames are
// being lost, and it steps down at every frame: at the default speed
// (superfast, live levels 0 to 3 and the reopened level 4) a machine that
// is suddenly too slow reaches the reopened level within 4 frames (0.16 s
// at 25 frames per second), where a step every three frames would take 12.
// When the average has stayed below 60 % of the interval for a second's
// worth of frames, the effort steps up one level, so the way back to the
// normal effort takes a second a level. A
// step up that proves too much (the effort steps down again before twice
// that wait has passed) doubles the wait before the next step up, up to 8
// seconds; a step up that holds brings it back to one second. Key frames
// are left out: they cost more but come seldom, and the hand-off between
// the recorder's threads absorbs one slower frame.
//
// The reopened level (effort_levels.h) is entered like any other level, at
// once when frames are still late at the last live level. Leaving it costs
// two key frames and risks late frames if the machine is still busy, so the
// step up from it waits at least 3 seconds after the step down into it, and
// its room is judged against what a frame would cost at the level above: the
// average must stay below the room share times the reopened encoder's cost
// share for the wait.
#pragma once

namespace x264vfw {

class EffortControl {
public:
    // A new compression: levels 0 .. levels - 1, frames frameMs apart;
    // reopened is the reopened level (levels when there is none) and
    // reopenedShare the cost of a frame there against the level above.
    void start(int levels, double frameMs, int reopened, double reopenedShare);

    // Takes the time one frame took to compress; returns the level for the
    // next frame.
    int took(double ms, bool keyFrame);

    int level() const { return level_; }

private:
    void change(int level, bool up);
    double roomMs() const;

    int levels_ = 1;
    int reopened_ = 1;
    double reopenedShare_ = 1;
    double frameMs_ = 40;
    int level_ = 0;
    double average_ = 0;
    bool averaged_ = false;
    int sinceChange_ = 0;  // frames since the last change
    int roomFrames_ = 0;   // frames in a row with the average below the room share
    int upPatience_ = 25;  // frames of room before a step up
    int oneSecond_ = 25;   // frames in a second
    bool lastWasUp_ = false;
};

} // namespace x264vfw
