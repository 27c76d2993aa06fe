#include "platform/screencast/pipewire_frames.h"

#include "platform/kernel/error_report.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace screencast {

namespace {

constexpr int kBytesPerPixel = 4;
constexpr int kMaxSide = 16384;

void onStreamParamChanged(void* data, uint32_t id, const struct spa_pod* param)
{
    if (param && id == SPA_PARAM_Format)
        static_cast<PipeWireFrames*>(data)->onFormat(param);
}

void onStreamProcess(void* data)
{
    static_cast<PipeWireFrames*>(data)->onFrame();
}

// A stream connected by us goes back to unconnected, or to the error state,
// only when the other side ends it; our own stop removes the listener first.
void onStreamStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*)
{
    if (state == PW_STREAM_STATE_UNCONNECTED || state == PW_STREAM_STATE_ERROR)
        static_cast<PipeWireFrames*>(data)->onEnded();
}

void onRegistryGlobalRemove(void* data, uint32_t id)
{
    static_cast<PipeWireFrames*>(data)->onNodeRemoved(id);
}

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = onRegistryGlobalRemove;
    return events;
}();

const pw_stream_events kStreamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = onStreamStateChanged;
    events.param_changed = onStreamParamChanged;
    events.process = onStreamProcess;
    return events;
}();

// What we take: raw video in a byte order of 32-bit pixels that an X
// screen of depth 24 also uses (B, G, R, then padding or alpha), any size,
// at most maxRate pictures a second.
const spa_pod* videoFormat(spa_pod_builder* builder, int maxRate)
{
    const spa_rectangle minSize{1, 1};
    const spa_rectangle defaultSize{1920, 1080};
    const spa_rectangle maxSize{kMaxSide, kMaxSide};
    const spa_fraction noRate{0, 1};
    const spa_fraction minRate{0, 1};
    const spa_fraction defaultRate{static_cast<uint32_t>(maxRate), 1};
    const spa_fraction highestRate{static_cast<uint32_t>(maxRate), 1};
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size,
        SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&noRate), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &highestRate)));
}

// Shared memory only: there is no GPU to import DMA buffers into.
const spa_pod* bufferTypes(spa_pod_builder* builder)
{
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
}

// The cursor beside the pictures: its position and, when it changes, its
// image, up to kMaxCursorSide square. The producer fixes the room it gives
// (GNOME's compositor: 384 x 384 and nothing else), so the range asked for
// must reach that, or no cursor comes at all.
constexpr int cursorMetaSize(int side)
{
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

const spa_pod* cursorMeta(spa_pod_builder* builder)
{
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(cursorMetaSize(kMaxCursorSide), cursorMetaSize(1),
                                 cursorMetaSize(kMaxCursorSide))));
}

// A buffer that carries a picture. A producer also sends buffers that only
// tell of the cursor, with no picture data (size 0, or marked corrupted).
bool holdsPicture(const spa_buffer& buffer)
{
    const spa_data& data = buffer.datas[0];
    return data.data && data.chunk && data.chunk->size > 0 &&
           !(data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
}

} // namespace

PipeWireFrames::PipeWireFrames() = default;

PipeWireFrames::~PipeWireFrames()
{
    stop();
}

bool PipeWireFrames::start(int fd, std::uint32_t node, int maxRate, bool withCursor,
                           std::string& error)
{
    stop();
    // A new stream counts its own frames: the last one of an earlier stream
    // is no picture of this one.
    {
        std::lock_guard lock(frameMutex_);
        haveFrame_ = false;
    }
    frames_.store(0, std::memory_order_release);
    ended_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(cursorMutex_);
        cursor_.visible = false;
        cursor_.width = 0;
        cursor_.height = 0;
        if (withCursor)
            cursor_.argb.resize(static_cast<std::size_t>(kMaxCursorSide) * kMaxCursorSide);
    }
    withCursor_ = withCursor;
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("screencast", nullptr);
    if (!loop_) {
        if (fd >= 0)
            ::close(fd);
        error = "PipeWire: no thread loop";
        return false;
    }
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!context_ || pw_thread_loop_start(loop_) < 0) {
        if (fd >= 0)
            ::close(fd);
        error = "PipeWire: no context";
        stop();
        return false;
    }
    pw_thread_loop_lock(loop_);
    core_ = fd >= 0 ? pw_context_connect_fd(context_, fd, nullptr, 0)
                    : pw_context_connect(context_, nullptr, 0);
    if (!core_) {
        pw_thread_loop_unlock(loop_);
        error = "PipeWire: cannot connect";
        stop();
        return false;
    }
    // The monitor's node goes away when the compositor stops sharing it; our
    // stream then only pauses.
    node_ = node;
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (registry_)
        pw_registry_add_listener(registry_, &registryListener_, &kRegistryEvents, this);
    stream_ = pw_stream_new(core_, "trelvik",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                              "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream_) {
        pw_thread_loop_unlock(loop_);
        error = "PipeWire: cannot make a stream";
        stop();
        return false;
    }
    pw_stream_add_listener(stream_, &listener_, &kStreamEvents, this);
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {videoFormat(&builder, maxRate)};
    int result = pw_stream_connect(
        stream_, PW_DIRECTION_INPUT, node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        params, 1);
    pw_thread_loop_unlock(loop_);
    if (result < 0) {
        error = std::string("PipeWire: cannot connect to the monitor's node: ") +
                std::strerror(-result);
        stop();
        return false;
    }
    return true;
}

void PipeWireFrames::stop()
{
    if (loop_)
        pw_thread_loop_stop(loop_);
    if (stream_) {
        spa_hook_remove(&listener_);
        pw_stream_destroy(stream_);
    }
    if (registry_) {
        spa_hook_remove(&registryListener_);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    }
    if (core_)
        pw_core_disconnect(core_);
    if (context_)
        pw_context_destroy(context_);
    if (loop_)
        pw_thread_loop_destroy(loop_);
    stream_ = nullptr;
    registry_ = nullptr;
    core_ = nullptr;
    context_ = nullptr;
    loop_ = nullptr;
}

int PipeWireFrames::width() const
{
    std::lock_guard lock(frameMutex_);
    return width_;
}

int PipeWireFrames::height() const
{
    std::lock_guard lock(frameMutex_);
    return height_;
}

void PipeWireFrames::onFormat(const spa_pod* format)
{
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(format, &info) < 0)
        return;
    const int width = static_cast<int>(info.size.width);
    const int height = static_cast<int>(info.size.height);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return;
    {
        // Memory for the frames is taken when the size is agreed, never per
        // frame.
        std::lock_guard lock(frameMutex_);
        frame_.assign(static_cast<std::size_t>(width) * height * kBytesPerPixel, 0);
        width_ = width;
        height_ = height;
        haveFrame_ = false;
    }
    std::uint8_t buffer[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {bufferTypes(&builder), withCursor_ ? cursorMeta(&builder) : nullptr};
    pw_stream_update_params(stream_, params, withCursor_ ? 2 : 1);
}

void PipeWireFrames::onNodeRemoved(std::uint32_t node)
{
    if (node == node_)
        onEnded();
}

void PipeWireFrames::onEnded()
{
    if (!ended_.exchange(true, std::memory_order_acq_rel))
        platform::reportError(platform::Service::Screen, "the PipeWire stream of the monitor ended");
}

void PipeWireFrames::takeCursor(const spa_buffer& buffer)
{
    spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_Cursor);
    if (!meta || meta->size < sizeof(spa_meta_cursor))
        return;
    std::lock_guard lock(cursorMutex_);
    takeCursorMetadata(*static_cast<const spa_meta_cursor*>(meta->data), meta->size, cursor_);
}

void PipeWireFrames::onFrame()
{
    // Only the newest queued picture matters; older ones go straight back.
    // Every buffer's cursor news is taken in order, since the cursor's image
    // comes only with the buffer sent when it changed.
    pw_buffer* newest = nullptr;
    while (pw_buffer* b = pw_stream_dequeue_buffer(stream_)) {
        if (withCursor_)
            takeCursor(*b->buffer);
        if (!holdsPicture(*b->buffer)) {
            pw_stream_queue_buffer(stream_, b);
            continue;
        }
        if (newest)
            pw_stream_queue_buffer(stream_, newest);
        newest = b;
    }
    if (!newest)
        return;
    copyPicture(newest->buffer->datas[0]);
    pw_stream_queue_buffer(stream_, newest);
}

void PipeWireFrames::copyPicture(const spa_data& data)
{
    const spa_chunk* chunk = data.chunk;
    std::lock_guard lock(frameMutex_);
    const long rowBytes = static_cast<long>(width_) * kBytesPerPixel;
    const long stride = chunk->stride > 0 ? chunk->stride : rowBytes;
    const auto* source = static_cast<const std::uint8_t*>(data.data) + chunk->offset;
    if (stride >= rowBytes && chunk->offset + stride * (height_ - 1) + rowBytes <= data.maxsize) {
        for (int row = 0; row < height_; ++row)
            std::memcpy(frame_.data() + row * rowBytes, source + row * stride, rowBytes);
        haveFrame_ = true;
        frames_.fetch_add(1, std::memory_order_release);
    }
}

bool PipeWireFrames::copyRect(int x, int y, int width, int height, std::uint8_t* destination,
                              long pitch) const
{
    std::lock_guard lock(frameMutex_);
    if (!haveFrame_ || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ ||
        y + height > height_)
        return false;
    const long rowBytes = static_cast<long>(width_) * kBytesPerPixel;
    const std::uint8_t* source = frame_.data() + y * rowBytes + x * kBytesPerPixel;
    for (int row = 0; row < height; ++row)
        std::memcpy(destination + row * pitch, source + row * rowBytes,
                    static_cast<std::size_t>(width) * kBytesPerPixel);
    return true;
}

} // namespace screencast
