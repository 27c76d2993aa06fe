// The AVIFile calls over AviWriter: handles, one lock per file, and the
// compressed stream.
#include "platform/avifile/avifile.h"

#include "platform/avifile/avi_writer.h"
#include "platform/avifile/video_compressor.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace avifile {

struct AviFile {
    std::mutex mutex;
    AviWriter writer;
    // The file handle and every stream handle not yet released; the object
    // is freed when the last one goes.
    int references = 1;
    bool completed = false;
    // The first failed write to the disk and its errno; written under the
    // lock, read without it.
    std::atomic<HRESULT> writeError{AVIERR_OK};
    std::atomic<int> errorNumber{0};
};

struct AviStream {
    AviFile* file;
    int number;                                   // stream in the file
    std::unique_ptr<VideoCompressor> compressor;  // set on compressed streams
    DWORD rate;
    DWORD scale;
};

namespace {

// The files not yet freed, for completing them when the process ends. Lock
// order: this list, then a file's own lock.
std::mutex openFilesMutex;
std::vector<AviFile*> openFiles;

// Completes the files that were neither released nor abandoned. Runs in
// exit(), while other threads may still write: each file is completed under
// its lock, after which their writes are refused.
void completeOpenFiles()
{
    std::lock_guard list(openFilesMutex);
    for (AviFile* file : openFiles) {
        std::lock_guard lock(file->mutex);
        if (file->completed)
            continue;
        file->completed = true;
        file->writer.finish();
    }
}

void registerOpenFile(AviFile* file)
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(completeOpenFiles); });
    std::lock_guard list(openFilesMutex);
    openFiles.push_back(file);
}

void unregisterOpenFile(AviFile* file)
{
    std::lock_guard list(openFilesMutex);
    openFiles.erase(std::remove(openFiles.begin(), openFiles.end(), file), openFiles.end());
}

// Drops one reference on the file; the caller holds the file's lock,
// which is given up here. Frees the file after the last one.
void dropReference(AviFile* file, std::unique_lock<std::mutex>& lock)
{
    bool last = --file->references == 0;
    lock.unlock();
    if (last) {
        unregisterOpenFile(file);
        delete file;
    }
}

// Keeps the file's first failed write to the disk; the caller holds the
// file's lock. Returns result.
HRESULT noteResult(AviFile* file, HRESULT result)
{
    if (result == AVIERR_FILEWRITE && file->writeError.load(std::memory_order_relaxed) == AVIERR_OK) {
        file->errorNumber.store(file->writer.errorNumber(), std::memory_order_relaxed);
        file->writeError.store(result, std::memory_order_release);
    }
    return result;
}

// What a call that would change the file meets first: a completed file, or
// one whose disk failed. The caller holds the file's lock.
HRESULT refusal(const AviFile* file)
{
    if (file->completed)
        return AVIERR_READONLY;
    return file->writeError.load(std::memory_order_relaxed);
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
    registerOpenFile(*file);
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

HRESULT AVIFileAbandon(PAVIFILE file)
{
    if (!file)
        return AVIERR_BADHANDLE;
    std::unique_lock lock(file->mutex);
    if (file->completed)
        return AVIERR_BADHANDLE;
    file->completed = true;
    HRESULT result = AVIERR_OK;
    if (file->writer.holdsData())
        result = file->writer.finish();
    else
        file->writer.discard();
    dropReference(file, lock);
    return result;
}

HRESULT AVIFileWriteError(PAVIFILE file, int* errorNumber)
{
    if (!file)
        return AVIERR_BADHANDLE;
    HRESULT result = file->writeError.load(std::memory_order_acquire);
    if (errorNumber)
        *errorNumber = result == AVIERR_OK ? 0 : file->errorNumber.load(std::memory_order_relaxed);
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
    if (HRESULT refused = refusal(file); refused != AVIERR_OK)
        return refused;
    int number = 0;
    if (HRESULT result = noteResult(file, file->writer.addStream(*info, &number));
        result != AVIERR_OK)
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
    AviFile* file = stream->file;
    std::lock_guard lock(file->mutex);
    AviWriter& writer = file->writer;
    if (HRESULT refused = refusal(file); refused != AVIERR_OK)
        return refused;
    if (!stream->compressor)
        return noteResult(file, writer.setFormat(stream->number, format,
                                                 static_cast<std::size_t>(formatSize)));
    VideoCompressor& compressor = *stream->compressor;
    if (HRESULT result = compressor.begin(format, static_cast<std::size_t>(formatSize));
        result != AVIERR_OK)
        return result;
    const auto& stored = compressor.outputFormat();
    return noteResult(file, writer.setFormat(stream->number, stored.data(), stored.size()));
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
    if (HRESULT refused = refusal(stream->file); refused != AVIERR_OK)
        return refused;
    HRESULT result;
    if (stream->compressor) {
        result = writeCompressed(stream, start, buffer, bufferSize, &samplesDone, &bytesDone);
    } else {
        result = writePlain(stream, start, buffer, bufferSize, flags, &samplesDone, &bytesDone);
    }
    noteResult(stream->file, result);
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
    HRESULT result = file->completed ? AVIERR_OK : noteResult(file, file->writer.checkpoint());
    dropReference(file, lock);
    return result;
}

} // namespace avifile
