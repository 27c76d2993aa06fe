// The pictures of one PipeWire video node, received on PipeWire's own
// thread: the newest frame is kept, in 32-bit BGRx (the byte order of an X
// screen of depth 24), and copied out a rectangle at a time. A still screen
// sends nothing new, and the last frame stays. On request the stream's
// cursor metadata is kept beside the frame.
#pragma once

#include "platform/screencast/stream_cursor.h"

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
struct pw_registry;
struct spa_pod;
struct spa_buffer;
struct spa_data;

namespace screencast {

class PipeWireFrames {
public:
    PipeWireFrames();
    PipeWireFrames(const PipeWireFrames&) = delete;
    PipeWireFrames& operator=(const PipeWireFrames&) = delete;
    ~PipeWireFrames();

    // Connects through fd (taken over; -1: the default PipeWire server) to
    // node, asking for at most maxRate pictures a second, and with
    // withCursor for the cursor beside the pictures. false with the reason
    // in error.
    bool start(int fd, std::uint32_t node, int maxRate, bool withCursor, std::string& error);

    // Ends the stream and the connection. Idempotent.
    void stop();

    // Frames received so far.
    std::uint64_t framesReceived() const { return frames_.load(std::memory_order_acquire); }

    // Whether the stream ended from the other side since start: the node
    // went away (the compositor stopped sharing it), or the stream was
    // disconnected or failed (the connection broke). The last frame stays.
    bool ended() const { return ended_.load(std::memory_order_acquire); }

    // The negotiated picture size; 0 before the first format.
    int width() const;
    int height() const;

    // Copies the width x height rectangle at (x, y) of the newest frame to
    // destination rows pitch bytes apart. false, leaving the destination as
    // it was, before the first frame or when the rectangle leaves the frame.
    bool copyRect(int x, int y, int width, int height, std::uint8_t* destination,
                  long pitch) const;

    // Calls use(cursor) with the newest cursor the stream sent (not visible
    // before the first, or when not asked for). PipeWire's thread waits
    // for the call to return.
    template <class Use>
    void useCursor(Use use) const
    {
        std::lock_guard lock(cursorMutex_);
        use(cursor_);
    }

    // Called on PipeWire's thread.
    void onFormat(const spa_pod* format);
    void onFrame();
    void onNodeRemoved(std::uint32_t node);
    void onEnded();

private:
    void takeCursor(const spa_buffer& buffer);
    void copyPicture(const spa_data& data);

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    spa_hook registryListener_{};
    std::uint32_t node_ = 0;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};

    mutable std::mutex frameMutex_;
    std::vector<std::uint8_t> frame_; // rows of width_ * 4 bytes
    int width_ = 0;
    int height_ = 0;
    bool haveFrame_ = false;
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<bool> ended_{false};

    bool withCursor_ = false;
    mutable std::mutex cursorMutex_;
    StreamCursor cursor_;
};

} // namespace screencast
