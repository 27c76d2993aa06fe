// The AVIFile calls over AviWriter: handles, one lock per file, and the
// compressed stream.
#include "platform/avifile/avifile.h"

#include "platform/avifile/avi_writer.h"
#include "platform/avifile/video_compressor.h"

#include <memory>
#include <mutex>

namespace avifile {

struct AviFile {
    std::mutex mutex;
    AviWriter writer;
    // The file handle and every stream handle not yet released; the object
    // is freed when the last one goes.
    int references = 1;
    bool completed = false;
};

struct AviStream {
    AviFile* file;
    int number;                                   // stream in the file
    std::unique_ptr<VideoCompressor> compressor;  // set on compressed streams
    DWORD rate;
    DWORD scale;
};

namespace {

// Drops one reference on the file; the caller holds the file's lock,
// which is given up here. Frees the file after the last one.
void dropReference(AviFile* file, std::unique_lock<std::mutex>& lock)
{
    bool last = --file->references == 0;
    lock.unlock();
    if (last)
        delete file;
}

HRESULT writeCompressed(AviStream* stream, LONG start, const void* buffer, LONG bufferSize,
                        LONG* samplesWritten, LONG* bytesWritten)
{
    AviWriter& writer = stream->file->writer;
    VideoCompressor& compressor = *stream->compressor;
    if (!compressor.begun())
        return AVIERR_BADFORMAT;
    if (static_cast<std::size_t>(bufferSize) < compressor.inputFrameBytes())
        return AVIERR_BADSIZE;
    // A position already written is neither compressed nor written again.
    if (static_cast<std::uint64_t>(start) < writer.frameCount(stream->number))
        return AVIERR_OK;
    VideoCompressor::Output output;
    if (HRESULT result = compressor.compress(buffer, &output); result != AVIERR_OK)
        return result;
    bool written = false;
    HRESULT result = writer.writeFrame(stream->number, static_cast<std::uint64_t>(start),
                                       output.data, output.size, output.keyFrame, &written);
    if (written) {
        *samplesWritten = 1;
        *bytesWritten = static_cast<LONG>(output.size);
    }
    return result;
}

HRESULT writePlain(AviStream* stream, LONG start, const void* buffer, LONG bufferSize,
                   DWORD flags, LONG* samplesWritten, LONG* bytesWritten)
{
    AviWriter& writer = stream->file->writer;
    auto size = static_cast<std::size_t>(bufferSize);
    if (!writer.isFrameStream(stream->number)) {
        HRESULT result = writer.writeSamples(stream->number, buffer, size, samplesWritten);
        if (result == AVIERR_OK)
            *bytesWritten = bufferSize;
        return result;
    }
    bool written = false;
    HRESULT result = writer.writeFrame(stream->number, static_cast<std::uint64_t>(start), buffer,
                                       size, (flags & AVIIF_KEYFRAME) != 0, &written);
    if (written) {
        *samplesWritten = 1;
        *bytesWritten = bufferSize;
    }
    return result;
}

} // namespace

void AVIFileInit()
{
    // Nothing to set up: every file carries its own state.
}

void AVIFileExit()
{
}

HRESULT AVIFileOpenA(PAVIFILE* file, const char* fileName, UINT mode, const void* handler)
{
    if (!file)
        return AVIERR_BADPARAM;
    *file = nullptr;
    if (!fileName)
        return AVIERR_BADPARAM;
    if ((mode & (OF_WRITE | OF_CREATE)) != (OF_WRITE | OF_CREATE) || handler)
        return AVIERR_UNSUPPORTED;
    auto opened = std::make_unique<AviFile>();
    if (HRESULT result = opened->writer.create(fileName); result != AVIERR_OK)
        return result;
    *file = opened.release();
    return AVIERR_OK;
}

HRESULT AVIFileRelease(PAVIFILE file)
{
    if (!file)
        return AVIERR_BADHANDLE;
    std::unique_lock lock(file->mutex);
    if (file->completed)
        return AVIERR_BADHANDLE;
    file->completed = true;
    HRESULT result = file->writer.finish();
    dropReference(file, lock);
    return result;
}

HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info)
{
    if (!stream)
        return AVIERR_BADPARAM;
    *stream = nullptr;
    if (!file || !info)
        return AVIERR_BADPARAM;
    std::lock_guard lock(file->mutex);
    if (file->completed)
        return AVIERR_READONLY;
    int number = 0;
    if (HRESULT result = file->writer.addStream(*info, &number); result != AVIERR_OK)
        return result;
    *stream = new AviStream{file, number, nullptr, info->dwRate, info->dwScale};
    ++file->references;
    return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source,
                                const AVICOMPRESSOPTIONS* options, const void* handler)
{
    if (!compressed)
        return AVIERR_BADPARAM;
    *compressed = nullptr;
    if (!source || !options)
        return AVIERR_BADPARAM;
    if (handler)
        return AVIERR_UNSUPPORTED;
    AviFile* file = source->file;
    std::lock_guard lock(file->mutex);
    if (file->completed)
        return AVIERR_READONLY;
    if (source->compressor || !file->writer.isFrameStream(source->number))
        return AVIERR_UNSUPPORTED;
    auto compressor = std::make_unique<VideoCompressor>();
    if (HRESULT result = compressor->open(*options, source->rate, source->scale);
        result != AVIERR_OK)
        return result;
    *compressed = new AviStream{file, source->number, std::move(compressor), source->rate,
                                source->scale};
    ++file->references;
    return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, const void* format, LONG formatSize)
{
    if (!stream || !format || formatSize <= 0)
        return AVIERR_BADPARAM;
    if (position != 0)
        return AVIERR_UNSUPPORTED;
    std::lock_guard lock(stream->file->mutex);
    AviWriter& writer = stream->file->writer;
    if (stream->file->completed)
        return AVIERR_READONLY;
    if (!stream->compressor)
        return writer.setFormat(stream->number, format, static_cast<std::size_t>(formatSize));
    VideoCompressor& compressor = *stream->compressor;
    if (HRESULT result = compressor.begin(format, static_cast<std::size_t>(formatSize));
        result != AVIERR_OK)
        return result;
    const auto& stored = compressor.outputFormat();
    return writer.setFormat(stream->number, stored.data(), stored.size());
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, const void* buffer,
                       LONG bufferSize, DWORD flags, LONG* samplesWritten, LONG* bytesWritten)
{
    LONG samplesDone = 0;
    LONG bytesDone = 0;
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    if (!stream || start < 0 || samples < 0 || bufferSize < 0 || (bufferSize > 0 && !buffer))
        return AVIERR_BADPARAM;
    std::lock_guard lock(stream->file->mutex);
    if (stream->file->completed)
        return AVIERR_READONLY;
    HRESULT result;
    if (stream->compressor) {
        result = writeCompressed(stream, start, buffer, bufferSize, &samplesDone, &bytesDone);
    } else {
        result = writePlain(stream, start, buffer, bufferSize, flags, &samplesDone, &bytesDone);
    }
    if (samplesWritten)
        *samplesWritten = samplesDone;
    if (bytesWritten)
        *bytesWritten = bytesDone;
    return result;
}

HRESULT AVIStreamRelease(PAVISTREAM stream)
{
    if (!stream)
        return AVIERR_BADHANDLE;
    std::unique_lock lock(stream->file->mutex);
    AviFile* file = stream->file;
    // Ends the compression and closes the compressor.
    delete stream;
    // What the stream wrote is indexed on disk before the caller goes on.
    HRESULT result = file->completed ? AVIERR_OK : file->writer.checkpoint();
    dropReference(file, lock);
    return result;
}

} // namespace avifile
