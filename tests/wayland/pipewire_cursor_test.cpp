// The cursor beside the pictures of a PipeWire stream, with a source of the
// test's own on the desktop's PipeWire: like GNOME's compositor, it sends the
// cursor's image only when it changes, and buffers that tell only of the
// cursor, without a picture (empty, or marked corrupted).
#include "platform/screencast/pipewire_frames.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace {

using screencast::PipeWireFrames;
using screencast::StreamCursor;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::uint32_t kGrey = 0x00404040;
constexpr int kBitmapSide = 64; // the room the source gives a cursor image

// What one buffer of the source carries.
struct Send {
    bool picture;     // a picture of kGrey, else no picture data
    bool corrupted;   // with data, but marked corrupted (zeros)
    std::uint32_t id; // 0: no cursor
    int x, y;
    int side; // of a square bitmap, 0: no new bitmap
    std::uint8_t rgba[4];
    int hot;
};

// A video source that drives its own graph: each send() fills the buffer of
// one graph cycle.
class Source {
public:
    ~Source() { stop(); }

    bool start()
    {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("test-source", nullptr);
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
        if (pw_thread_loop_start(loop_) < 0)
            return false;
        pw_thread_loop_lock(loop_);
        core_ = pw_context_connect(context_, nullptr, 0);
        if (!core_) {
            pw_thread_loop_unlock(loop_);
            return false;
        }
        stream_ = pw_stream_new(core_, "test-source",
                                pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = [](void* d, pw_stream_state, pw_stream_state state, const char*) {
                static_cast<Source*>(d)->onState(state);
            };
            e.param_changed = [](void* d, uint32_t id, const spa_pod* param) {
                static_cast<Source*>(d)->onParam(id, param);
            };
            e.process = [](void* d) { static_cast<Source*>(d)->onProcess(); };
            return e;
        }();
        pw_stream_add_listener(stream_, &listener_, &events, this);
        std::uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_rectangle size{kWidth, kHeight};
        const spa_fraction rate{0, 1};
        const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
        const int result = pw_stream_connect(
            stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
            params, 1);
        while (result >= 0 && state_ != PW_STREAM_STATE_PAUSED && state_ != PW_STREAM_STATE_ERROR)
            pw_thread_loop_wait(loop_);
        node_ = pw_stream_get_node_id(stream_);
        pw_thread_loop_unlock(loop_);
        return result >= 0 && state_ == PW_STREAM_STATE_PAUSED;
    }

    std::uint32_t node() const { return node_; }

    // Waits until the source runs; the consumer may join a few cycles
    // later, which the repeated sends of sendUntil() cover.
    bool waitUntilRunning()
    {
        pw_thread_loop_lock(loop_);
        while (state_ != PW_STREAM_STATE_STREAMING && state_ != PW_STREAM_STATE_ERROR)
            pw_thread_loop_wait(loop_);
        pw_thread_loop_unlock(loop_);
        return state_ == PW_STREAM_STATE_STREAMING;
    }

    // Returns once the buffer is on its way. A trigger that comes while the
    // graph is still busy with the cycle before is dropped; it is given
    // again after a second without the buffer going out.
    void send(const Send& item)
    {
        pw_thread_loop_lock(loop_);
        pending_.push_back(item);
        while (!pending_.empty()) {
            pw_stream_trigger_process(stream_);
            pw_thread_loop_timed_wait(loop_, 1);
        }
        pw_thread_loop_unlock(loop_);
    }

    void stop()
    {
        if (loop_)
            pw_thread_loop_stop(loop_);
        if (stream_)
            pw_stream_destroy(stream_);
        if (core_)
            pw_core_disconnect(core_);
        if (context_)
            pw_context_destroy(context_);
        if (loop_)
            pw_thread_loop_destroy(loop_);
        stream_ = nullptr;
        core_ = nullptr;
        context_ = nullptr;
        loop_ = nullptr;
    }

private:
    void onState(pw_stream_state state)
    {
        state_ = state;
        pw_thread_loop_signal(loop_, false);
    }

    void onParam(uint32_t id, const spa_pod* param)
    {
        if (!param || id != SPA_PARAM_Format)
            return;
        std::uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const int metaSize = static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) +
                             kBitmapSide * kBitmapSide * 4;
        const spa_pod* params[] = {
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
                SPA_PARAM_BUFFERS_size, SPA_POD_Int(kWidth * kHeight * 4),
                SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kWidth * 4), SPA_PARAM_BUFFERS_dataType,
                SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(metaSize)))};
        pw_stream_update_params(stream_, params, 2);
    }

    void onProcess()
    {
        if (pending_.empty())
            return;
        pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
        if (!buffer)
            return;
        fill(*buffer->buffer, pending_.front());
        pending_.pop_front();
        pw_stream_queue_buffer(stream_, buffer);
        pw_thread_loop_signal(loop_, false);
    }

    static void fill(spa_buffer& buffer, const Send& item)
    {
        spa_data& data = buffer.datas[0];
        auto* pixels = static_cast<std::uint32_t*>(data.data);
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels[i] = item.picture ? kGrey : 0;
        data.chunk->offset = 0;
        data.chunk->stride = kWidth * 4;
        data.chunk->size = item.picture || item.corrupted ? kWidth * kHeight * 4 : 0;
        data.chunk->flags = item.corrupted ? SPA_CHUNK_FLAG_CORRUPTED : SPA_CHUNK_FLAG_NONE;

        auto* cursor = static_cast<spa_meta_cursor*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        ASSERT_NE(cursor, nullptr) << "no cursor metadata was agreed";
        *cursor = spa_meta_cursor{item.id, 0, {item.x, item.y}, {item.hot, item.hot},
                                  item.side ? static_cast<std::uint32_t>(sizeof *cursor) : 0};
        if (!item.side)
            return;
        auto* bitmap = reinterpret_cast<spa_meta_bitmap*>(cursor + 1);
        *bitmap = spa_meta_bitmap{SPA_VIDEO_FORMAT_RGBA,
                                  {static_cast<std::uint32_t>(item.side),
                                   static_cast<std::uint32_t>(item.side)},
                                  item.side * 4, sizeof *bitmap};
        auto* bytes = reinterpret_cast<std::uint8_t*>(bitmap + 1);
        for (int i = 0; i < item.side * item.side; ++i)
            std::memcpy(bytes + i * 4, item.rgba, 4);
    }

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};
    pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;
    std::uint32_t node_ = 0;
    std::deque<Send> pending_;
};

// The cursor as the frames hold it now.
StreamCursor cursorOf(const PipeWireFrames& frames)
{
    StreamCursor copy;
    frames.useCursor([&](const StreamCursor& c) {
        copy = c;
        copy.argb.resize(static_cast<std::size_t>(c.width) * c.height);
    });
    return copy;
}

// The consumer takes each buffer on a thread of its own, a cycle or so after
// the source has sent it: sends the same buffer again and again, a cycle
// at a time, until the frames show it (seen() true), at most 100 times.
bool sendUntil(Source& source, const Send& item, const std::function<bool()>& seen)
{
    for (int i = 0; i < 100; ++i) {
        source.send(item);
        if (seen())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool pictureIsGrey(const PipeWireFrames& frames)
{
    std::vector<std::uint32_t> picture(kWidth * kHeight, 0);
    if (!frames.copyRect(0, 0, kWidth, kHeight, reinterpret_cast<std::uint8_t*>(picture.data()),
                         kWidth * 4))
        return false;
    for (std::uint32_t p : picture)
        if ((p & 0xFFFFFF) != kGrey)
            return false;
    return true;
}

TEST(PipeWireCursorTest, BuffersWithoutAPictureChangeTheCursorAndKeepThePicture)
{
    Source source;
    ASSERT_TRUE(source.start());
    PipeWireFrames frames;
    std::string error;
    ASSERT_TRUE(frames.start(-1, source.node(), 30, true, error)) << error;
    ASSERT_TRUE(source.waitUntilRunning());

    // A picture, with the cursor's first image: white, 4 x 4, hot spot (1, 1).
    ASSERT_TRUE(sendUntil(source, {true, false, 1, 10, 10, 4, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
                          [&] { return frames.framesReceived() > 0; }));
    StreamCursor c = cursorOf(frames);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(c.hotX, 1);

    // The cursor changes to red, 2 x 2, hot spot (0, 0), in a buffer
    // without picture data (all zero).
    ASSERT_TRUE(sendUntil(source, {false, false, 1, 30, 20, 2, {0xFF, 0x00, 0x00, 0xFF}, 0},
                          [&] { return cursorOf(frames).x == 30; }))
        << "the cursor did not move";
    c = cursorOf(frames);
    EXPECT_EQ(c.y, 20);
    ASSERT_EQ(c.width, 2);
    EXPECT_EQ(c.hotX, 0);
    EXPECT_EQ(c.argb[0], 0xFFFF0000u);
    EXPECT_TRUE(pictureIsGrey(frames)) << "the picture stays";

    // It moves in a buffer whose data (zeros) is marked corrupted.
    ASSERT_TRUE(sendUntil(source, {false, true, 1, 31, 21, 0, {}, 0},
                          [&] { return cursorOf(frames).x == 31; }));
    EXPECT_EQ(cursorOf(frames).width, 2);
    EXPECT_TRUE(pictureIsGrey(frames)) << "the picture stays";

    // Off the monitor: pictures come without a cursor.
    EXPECT_TRUE(sendUntil(source, {true, false, 0, 0, 0, 0, {}, 0},
                          [&] { return !cursorOf(frames).visible; }));
    frames.stop();
}

} // namespace
