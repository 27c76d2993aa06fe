// The pictures of one PipeWire video node, received on PipeWire's own
// thread: the newest frame is kept, in 32-bit BGRx (the byte order of an X
// screen of depth 24), and copied out a rectangle at a time. A still screen
// sends nothing new, and the last frame stays.
#pragma once

#include <spa/utils/hook.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_pod;

namespace screencast {

class PipeWireFrames {
public:
    PipeWireFrames();
    PipeWireFrames(const PipeWireFrames&) = delete;
    PipeWireFrames& operator=(const PipeWireFrames&) = delete;
    ~PipeWireFrames();

    // Connects through fd (taken over; -1: the default PipeWire server) to
    // node, asking for at most maxRate pictures a second. false with the
    // reason in error.
    bool start(int fd, std::uint32_t node, int maxRate, std::string& error);

    // Ends the stream and the connection. Idempotent.
    void stop();

    // Frames received so far.
    std::uint64_t framesReceived() const { return frames_.load(std::memory_order_acquire); }

    // The negotiated picture size; 0 before the first format.
    int width() const;
    int height() const;

    // Copies the width x height rectangle at (x, y) of the newest frame to
    // destination rows pitch bytes apart. false, leaving the destination as
    // it was, before the first frame or when the rectangle leaves the frame.
    bool copyRect(int x, int y, int width, int height, std::uint8_t* destination,
                  long pitch) const;

    // Called on PipeWire's thread.
    void onFormat(const spa_pod* format);
    void onFrame();

private:
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};

    mutable std::mutex frameMutex_;
    std::vector<std::uint8_t> frame_; // rows of width_ * 4 bytes
    int width_ = 0;
    int height_ = 0;
    bool haveFrame_ = false;
    std::atomic<std::uint64_t> frames_{0};
};

} // namespace screencast
