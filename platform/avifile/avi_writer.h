// Writes one RIFF AVI / OpenDML file: its head, the chunks of its streams,
// their indexes and the segments the file grows by. It knows nothing of
// threads or codecs; the AVIFile layer serialises calls and compresses.
//
// Chunks are written at the end of the data as they come. Each stream's
// chunks are indexed in ix## chunks reserved ahead in the 'movi' list and
// filled in place; at every checkpoint (four times a second, when a segment
// ends, when the head changes, and at the end) the pending index entries are
// written into them, then the head and the RIFF and 'movi' sizes are
// rewritten to cover the data so far. The file on disk is a valid AVI after
// every checkpoint, so a process killed at any moment leaves a file that
// plays to within a quarter of a second of its end.
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/avifile/file_head.h"
#include "platform/avifile/file_sink.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace avifile {

class AviWriter {
public:
    // A RIFF chunk ('AVI ' or 'AVIX') never grows past this.
    static constexpr std::uint64_t maxRiffBytes = 1ull << 30;
    // Entries of one ix## chunk.
    static constexpr std::size_t stdIndexCapacity = 4096;
    // A frame position may lie at most this far beyond the end.
    static constexpr std::uint64_t maxFrameGap = 1'000'000;
    static constexpr std::chrono::milliseconds checkpointInterval{250};

    AviWriter();

    // Creates a new file (never over an existing one) and writes an empty
    // head. A file created but not given its head is removed again.
    HRESULT create(const char* path);
    // Adds a stream numbered in creation order.
    HRESULT addStream(const AVISTREAMINFOA& info, int* number);
    HRESULT setFormat(int stream, const void* format, std::size_t size);
    // True for streams whose samples have no fixed size (one chunk a frame).
    bool isFrameStream(int stream) const;
    // Frame streams: positions filled so far, which is the next position.
    std::uint64_t frameCount(int stream) const;
    // Stores a frame at position: empty frames fill any gap before it; a
    // position already written is left as it is (written = false).
    HRESULT writeFrame(int stream, std::uint64_t position, const void* data, std::size_t size,
                       bool keyFrame, bool* written);
    // Byte streams: appends the bytes; samples is what they amount to.
    HRESULT writeSamples(int stream, const void* data, std::size_t size, LONG* samples);
    // Indexes what was written and rewrites head and sizes to cover it.
    HRESULT checkpoint();
    // Final checkpoint, legacy index, close. Returns the first failure.
    HRESULT finish();
    // True once any stream has written a chunk.
    bool holdsData() const;
    // Closes the file and removes it from its folder.
    void discard();
    // The system's error number (errno) of the last failed file operation;
    // ENOENT when the file was found removed from its folder.
    int errorNumber() const { return sink_.lastError(); }

private:
    // Write state of one stream.
    struct Track {
        bool frames = false;             // sample size 0: a chunk per frame
        DWORD sampleSize = 0;
        std::uint64_t length = 0;        // frames, or samples
        std::uint64_t bytes = 0;         // bytes of data (byte streams)
        std::uint64_t firstSegmentLength = 0;
        DWORD largestChunk = 0;
        int ixSegment = -1;              // segment of the open ix## chunk, -1: none
        std::uint64_t ixOffset = 0;
        std::size_t ixUsed = 0;          // entries already in the ix## chunk on disk
        std::vector<AVISTDINDEXEntry> pending;
        DWORD pendingTicks = 0;
    };

    HRESULT appendChunk(int stream, const void* data, std::size_t size, bool keyFrame,
                        DWORD ticks);
    bool fitsInSegment(std::uint64_t bytes) const;
    bool needsStdIndex(const Track& track) const;
    HRESULT openStdIndex(int stream);
    HRESULT writePendingIndex(int stream);
    HRESULT startSegment();
    HRESULT writeLegacyIndex();
    HRESULT checkpointIfDue();
    HRESULT writeHead();
    HRESULT writeSegmentSizes();
    FileHeadValues headValues();
    int videoStream() const;

    FileSink sink_;
    std::string path_;
    std::vector<StreamHead> heads_;
    std::vector<Track> tracks_;
    std::vector<std::byte> headBuffer_;       // fileHeadSize bytes, reused
    std::vector<std::byte> emptyStdIndex_;    // a fresh ix## chunk, reused
    std::vector<AVIOLDINDEXEntry> legacyIndex_;
    int segment_ = 0;
    std::uint64_t riffStart_ = 0;
    std::uint64_t moviStart_ = moviListOffset;
    std::uint64_t end_ = 0;                   // end of the data written so far
    DWORD firstRiffSize_ = 0;
    DWORD firstMoviSize_ = 0;
    bool hasLegacyIndex_ = false;
    std::chrono::steady_clock::time_point lastCheckpoint_;
};

} // namespace avifile
