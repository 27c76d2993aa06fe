/*
 * Writes an AVI file that grows in RIFF segments behind a head of fixed size. The order is create,
 * addStream and setFormat, then writeFrame or writeSamples, and finish or discard at the end. Data
 * passes through appendChunk, which starts a new segment or index chunk when needed and queues an
 * index entry in memory. checkpoint puts the queued entries on disk and then rewrites the head and
 * sizes, so the file describes the data written so far. end_ is where the next chunk goes and
 * advances only after its write succeeded.
 */
#include "platform/avifile/avi_writer.h"

#include "platform/vfw/driver_protocol.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace avifile {

namespace {

// An index chunk is written at this full size at once and its entries are filled in place later.
constexpr std::size_t stdIndexBytes =
    sizeof(AVISTDINDEXHeader) + AviWriter::stdIndexCapacity * sizeof(AVISTDINDEXEntry);

// RIFF chunks start at even offsets: 5 bytes of data occupy 6, while 6 stay 6.
constexpr std::uint64_t padded(std::uint64_t size)
{
    return size + (size & 1);
}

// The stream header has 16-bit rectangle fields; 40000 becomes 32767 instead of wrapping to a
// negative number.
std::int16_t clampShort(LONG value)
{
    return static_cast<std::int16_t>(std::clamp<LONG>(value, INT16_MIN, INT16_MAX));
}

// The two letters of a stream's chunk ids.
DWORD chunkIdFor(int stream, DWORD fccType)
{
    if (fccType == streamtypeAUDIO)
        return streamChunkId(stream, 'w', 'b');
    return streamChunkId(stream, 'd', 'c');
}

// Stream 12 gives "ix12"; the two digits can tell apart streams 0 to 99.
DWORD stdIndexId(int stream)
{
    return makeFourCC('i', 'x', static_cast<char>('0' + stream / 10),
                      static_cast<char>('0' + stream % 10));
}

} // namespace

AviWriter::AviWriter() : headBuffer_(fileHeadSize), emptyStdIndex_(stdIndexBytes)
{
}

HRESULT AviWriter::create(const char* path)
{
    if (!sink_.create(path))
        return AVIERR_FILEOPEN;
    path_ = path;
    end_ = fileHeadSize;
    // A RIFF size leaves out the 8 bytes of its own id and size field. An empty 'movi' list counts
    // 4, its type code alone.
    firstRiffSize_ = static_cast<DWORD>(end_ - 8);
    firstMoviSize_ = 4;
    lastCheckpoint_ = std::chrono::steady_clock::now();
    // A disk already full leaves no empty file behind.
    if (HRESULT result = writeHead(); result != AVIERR_OK) {
        discard();
        return result;
    }
    return AVIERR_OK;
}

HRESULT AviWriter::addStream(const AVISTREAMINFOA& info, int* number)
{
    // headValues divides by the rate, and a zero scale would give every frame no duration.
    if (info.dwRate == 0 || info.dwScale == 0)
        return AVIERR_BADPARAM;
    int stream = static_cast<int>(heads_.size());
    StreamHead head;
    AVISTREAMHEADER& h = head.header;
    h.fccType = info.fccType;
    h.fccHandler = info.fccHandler;
    h.dwFlags = info.dwFlags;
    h.wPriority = info.wPriority;
    h.wLanguage = info.wLanguage;
    h.dwInitialFrames = info.dwInitialFrames;
    h.dwScale = info.dwScale;
    h.dwRate = info.dwRate;
    h.dwStart = info.dwStart;
    h.dwQuality = info.dwQuality;
    h.dwSampleSize = info.dwSampleSize;
    h.rcLeft = clampShort(info.rcFrame.left);
    h.rcTop = clampShort(info.rcFrame.top);
    h.rcRight = clampShort(info.rcFrame.right);
    h.rcBottom = clampShort(info.rcFrame.bottom);
    // strnlen stops at the array's end if the name fills it without a terminator.
    head.name.assign(info.szName, strnlen(info.szName, sizeof info.szName));
    head.chunkId = chunkIdFor(stream, info.fccType);
    head.superIndex.reserve(superIndexCapacity);

    // headFits judges the whole set of heads, so the new one is added first and taken back if
    // there is no room. Only then does the track follow, which keeps heads_ and tracks_ matched by
    // index.
    heads_.push_back(std::move(head));
    if (!headFits(heads_)) {
        heads_.pop_back();
        return AVIERR_BUFFERTOOSMALL;
    }
    Track track;
    // A sample size of zero marks a stream counted in chunks, one per frame; otherwise length
    // counts samples.
    track.frames = info.dwSampleSize == 0;
    track.sampleSize = info.dwSampleSize;
    track.pending.reserve(64);
    tracks_.push_back(std::move(track));
    *number = stream;
    return checkpoint();
}

HRESULT AviWriter::setFormat(int stream, const void* format, std::size_t size)
{
    auto& stored = heads_[stream].format;
    // The old format is kept aside so that one too large for the head leaves the stream as it was.
    std::vector<std::byte> previous = std::move(stored);
    const auto* bytes = static_cast<const std::byte*>(format);
    stored.assign(bytes, bytes + size);
    if (!headFits(heads_)) {
        stored = std::move(previous);
        return AVIERR_BUFFERTOOSMALL;
    }
    return checkpoint();
}

bool AviWriter::isFrameStream(int stream) const
{
    return tracks_[stream].frames;
}

std::uint64_t AviWriter::frameCount(int stream) const
{
    return tracks_[stream].length;
}

HRESULT AviWriter::writeFrame(int stream, std::uint64_t position, const void* data,
                              std::size_t size, bool keyFrame, bool* written)
{
    Track& track = tracks_[stream];
    *written = false;
    // A position already filled is skipped without an error; the caller sees this from written
    // staying false.
    if (position < track.length)
        return AVIERR_OK;
    // Limits how many empty chunks one call can add. With length 10 and position 13, places 10, 11
    // and 12 are filled with empty chunks, the frame becomes number 13 and length ends at 14.
    if (position - track.length > maxFrameGap)
        return AVIERR_BADPARAM;
    // Empty chunks hold the places of frames that never came, so that every
    // frame is shown at its position.
    while (track.length < position) {
        if (HRESULT result = appendChunk(stream, nullptr, 0, false, 1); result != AVIERR_OK)
            return result;
    }
    if (HRESULT result = appendChunk(stream, data, size, keyFrame, 1); result != AVIERR_OK)
        return result;
    *written = true;
    return checkpointIfDue();
}

HRESULT AviWriter::writeSamples(int stream, const void* data, std::size_t size, LONG* samples)
{
    // The stream must have a non-zero sample size, which is the divisor below.
    Track& track = tracks_[stream];
    *samples = 0;
    if (size == 0)
        return AVIERR_OK;
    // Ticks are whole samples of the bytes written so far.
    std::uint64_t before = track.bytes / track.sampleSize;
    // A partial sample carries over to the next call. With 4-byte samples and 6 bytes already
    // written, 6 more move the count from 1 to 3, so this call reports 2.
    std::uint64_t after = (track.bytes + size) / track.sampleSize;
    auto ticks = static_cast<DWORD>(after - before);
    // Every block of a sample stream can be decoded on its own.
    if (HRESULT result = appendChunk(stream, data, size, true, ticks); result != AVIERR_OK)
        return result;
    *samples = static_cast<LONG>(ticks);
    return checkpointIfDue();
}

HRESULT AviWriter::appendChunk(int stream, const void* data, std::size_t size, bool keyFrame,
                               DWORD ticks)
{
    if (size > maxRiffBytes / 2)
        return AVIERR_BADSIZE;
    Track& track = tracks_[stream];
    std::uint64_t chunkBytes = sizeof(ChunkHeader) + padded(size);
    // The data chunk and the index chunk it needs must land in the same segment, so their room is
    // tested together.
    std::uint64_t indexBytes = needsStdIndex(track) ? stdIndexBytes : 0;
    if (!fitsInSegment(chunkBytes + indexBytes)) {
        if (HRESULT result = startSegment(); result != AVIERR_OK)
            return result;
    }
    // Asked again because startSegment may have changed the answer: a new segment always needs a
    // new index chunk.
    if (needsStdIndex(track)) {
        if (HRESULT result = openStdIndex(stream); result != AVIERR_OK)
            return result;
    }

    ChunkHeader header{heads_[stream].chunkId, static_cast<DWORD>(size)};
    static const std::byte pad{0};
    // The pad piece has length 1 after odd data and 0 otherwise. The size in the header does not
    // include it.
    iovec pieces[3] = {{&header, sizeof header},
                       {const_cast<void*>(data), size},
                       {const_cast<std::byte*>(&pad), size & 1}};
    if (!sink_.writeAt(end_, pieces, 3))
        return AVIERR_FILEWRITE;

    // The high bit of the size marks a frame that is not a key frame.
    DWORD sizeEntry = static_cast<DWORD>(size) | (keyFrame ? 0 : AVISTDINDEX_DELTAFRAME);
    // This offset points at the data, counted from the start of the 'movi' LIST header. With end_
    // at 10000 and moviStart_ at 2048 it is 10000 + 8 - 2048 = 7960.
    track.pending.push_back({static_cast<DWORD>(end_ + sizeof header - moviStart_), sizeEntry});
    track.pendingTicks += ticks;
    if (segment_ == 0) {
        // The legacy entry points at the chunk's header instead, counted from the 'movi' type
        // code: the same chunk gives 10000 - 2056 = 7944.
        legacyIndex_.push_back({heads_[stream].chunkId, keyFrame ? AVIIF_KEYFRAME : 0,
                                static_cast<DWORD>(end_ - (moviStart_ + 8)),
                                static_cast<DWORD>(size)});
        track.firstSegmentLength += ticks;
    }
    // Positions and totals change only after the write, so a failed chunk leaves nothing counted
    // and its bytes lie beyond end_.
    end_ += chunkBytes;
    track.bytes += size;
    track.length = track.frames ? track.length + 1 : track.bytes / track.sampleSize;
    track.largestChunk = std::max(track.largestChunk, static_cast<DWORD>(size));
    return AVIERR_OK;
}

bool AviWriter::fitsInSegment(std::uint64_t bytes) const
{
    std::uint64_t end = end_ + bytes;
    // The first segment also has to hold the legacy index, written when it ends.
    if (segment_ == 0)
        end += sizeof(ChunkHeader) + (legacyIndex_.size() + 1) * sizeof(AVIOLDINDEXEntry);
    // The one extra legacy entry is for the chunk being tested. With 100 entries so far, 8 + 101 *
    // 16 = 1624 bytes are held back.
    return end - riffStart_ <= maxRiffBytes;
}

bool AviWriter::needsStdIndex(const Track& track) const
{
    // An index chunk serves one segment only, since its offsets are relative to that segment's
    // 'movi' list. Entries still in memory count towards its capacity too.
    return track.ixSegment != segment_ ||
           track.ixUsed + track.pending.size() >= stdIndexCapacity;
}

// Reserves a new ix## chunk for the stream at the end of the data and
// enters it in the super index; the previous one is completed first.
HRESULT AviWriter::openStdIndex(int stream)
{
    Track& track = tracks_[stream];
    StreamHead& head = heads_[stream];
    // Must come before ixOffset and ixUsed change, or the queued entries would go into the wrong
    // index chunk.
    if (HRESULT result = writePendingIndex(stream); result != AVIERR_OK)
        return result;
    // The super index lives in the fixed head and cannot grow; once it is full, the stream takes
    // no more index chunks.
    if (head.superIndex.size() >= superIndexCapacity)
        return AVIERR_BUFFERTOOSMALL;

    AVISTDINDEXHeader ix{};
    ix.fcc = stdIndexId(stream);
    ix.cb = static_cast<DWORD>(stdIndexBytes - sizeof(ChunkHeader));
    ix.wLongsPerEntry = 2;
    ix.bIndexType = AVI_INDEX_OF_CHUNKS;
    ix.dwChunkId = head.chunkId;
    ix.qwBaseOffset = moviStart_;
    // Only the header part of the buffer is replaced, so the entries after it remain zero and the
    // buffer serves each new index chunk.
    std::memcpy(emptyStdIndex_.data(), &ix, sizeof ix);
    if (!sink_.writeAt(end_, emptyStdIndex_.data(), emptyStdIndex_.size()))
        return AVIERR_FILEWRITE;

    // The duration starts at 0 and grows as writePendingIndex stores entries.
    head.superIndex.push_back({end_, static_cast<DWORD>(stdIndexBytes), 0});
    track.ixSegment = segment_;
    track.ixOffset = end_;
    track.ixUsed = 0;
    end_ += stdIndexBytes;
    return AVIERR_OK;
}

// Puts the stream's pending entries into its open ix## chunk: the entries
// first, then the count that makes them visible.
HRESULT AviWriter::writePendingIndex(int stream)
{
    Track& track = tracks_[stream];
    if (track.pending.empty())
        return AVIERR_OK;
    std::uint64_t entriesAt = track.ixOffset + sizeof(AVISTDINDEXHeader) +
                              track.ixUsed * sizeof(AVISTDINDEXEntry);
    if (!sink_.writeAt(entriesAt, track.pending.data(),
                       track.pending.size() * sizeof(AVISTDINDEXEntry)))
        return AVIERR_FILEWRITE;
    auto inUse = static_cast<DWORD>(track.ixUsed + track.pending.size());
    if (!sink_.writeAt(track.ixOffset + offsetof(AVISTDINDEXHeader, nEntriesInUse), &inUse,
                       sizeof inUse))
        return AVIERR_FILEWRITE;
    // The queue is cleared only after both writes succeeded. After a failure the next attempt
    // writes the same entries to the same place.
    track.ixUsed = inUse;
    heads_[stream].superIndex.back().dwDuration += track.pendingTicks;
    track.pending.clear();
    track.pendingTicks = 0;
    return AVIERR_OK;
}

// Ends the current RIFF chunk and opens an 'AVIX' one after it.
HRESULT AviWriter::startSegment()
{
    // Stores the old segment's queued entries and final sizes while riffStart_ and moviStart_
    // still point to it.
    if (HRESULT result = checkpoint(); result != AVIERR_OK)
        return result;
    if (segment_ == 0) {
        if (HRESULT result = writeLegacyIndex(); result != AVIERR_OK)
            return result;
    }

    // The sizes describe an empty segment: 4 + 12 = 16 for the RIFF chunk and 4 for its list.
    ListHeader riff{ckidRIFF, 4 + sizeof(ListHeader), formAVIX};
    ListHeader movi{ckidLIST, 4, listMOVI};
    iovec pieces[2] = {{&riff, sizeof riff}, {&movi, sizeof movi}};
    if (!sink_.writeAt(end_, pieces, 2))
        return AVIERR_FILEWRITE;
    ++segment_;
    riffStart_ = end_;
    moviStart_ = end_ + sizeof riff;
    end_ += sizeof riff + sizeof movi;
    // Swapping with an empty vector gives the memory back, which clear would not; later segments
    // add no legacy entries.
    std::vector<AVIOLDINDEXEntry>().swap(legacyIndex_);
    return AVIERR_OK;
}

// 'idx1' after the first 'movi' list, closing the first RIFF chunk.
HRESULT AviWriter::writeLegacyIndex()
{
    std::size_t bytes = legacyIndex_.size() * sizeof(AVIOLDINDEXEntry);
    ChunkHeader header{ckidIDX1, static_cast<DWORD>(bytes)};
    iovec pieces[2] = {{&header, sizeof header}, {legacyIndex_.data(), bytes}};
    if (!sink_.writeAt(end_, pieces, 2))
        return AVIERR_FILEWRITE;
    // The list size is taken before end_ passes the index and the RIFF size after it, because
    // 'idx1' lies outside the list but inside the RIFF chunk.
    firstMoviSize_ = static_cast<DWORD>(end_ - (moviListOffset + 8));
    end_ += sizeof header + bytes;
    firstRiffSize_ = static_cast<DWORD>(end_ - 8);
    // Set before writeHead so that the head written now already carries AVIF_HASINDEX.
    hasLegacyIndex_ = true;
    return writeHead();
}

HRESULT AviWriter::checkpointIfDue()
{
    // There is no timer; the interval is looked at only after a write, so a stream that pauses
    // gets no checkpoint meanwhile.
    auto now = std::chrono::steady_clock::now();
    if (now - lastCheckpoint_ < checkpointInterval)
        return AVIERR_OK;
    // A file removed from its folder (or with its folder) takes writes that
    // no one will ever read: that is a failed write too.
    if (!sink_.linked())
        return AVIERR_FILEWRITE;
    return checkpoint();
}

HRESULT AviWriter::checkpoint()
{
    lastCheckpoint_ = std::chrono::steady_clock::now();
    // Index entries go first: storing them updates the super index durations that writeHead then
    // puts in the head.
    for (int stream = 0; stream < static_cast<int>(tracks_.size()); ++stream) {
        if (HRESULT result = writePendingIndex(stream); result != AVIERR_OK)
            return result;
    }
    // The first segment's sizes follow end_ only while it is open. Afterwards they keep the values
    // writeLegacyIndex gave them, and the current segment's sizes are written separately.
    if (segment_ == 0) {
        firstRiffSize_ = static_cast<DWORD>(end_ - 8);
        firstMoviSize_ = static_cast<DWORD>(end_ - (moviListOffset + 8));
        return writeHead();
    }
    if (HRESULT result = writeHead(); result != AVIERR_OK)
        return result;
    return writeSegmentSizes();
}

// Sizes of the current 'AVIX' RIFF chunk and its 'movi' list.
HRESULT AviWriter::writeSegmentSizes()
{
    // In a new segment end_ is 24 past riffStart_ and 12 past moviStart_, giving 16 and 4. Each
    // size field sits 4 bytes in, after the id.
    auto riffSize = static_cast<DWORD>(end_ - riffStart_ - 8);
    auto moviSize = static_cast<DWORD>(end_ - moviStart_ - 8);
    if (!sink_.writeAt(riffStart_ + 4, &riffSize, sizeof riffSize) ||
        !sink_.writeAt(moviStart_ + 4, &moviSize, sizeof moviSize))
        return AVIERR_FILEWRITE;
    return AVIERR_OK;
}

HRESULT AviWriter::writeHead()
{
    buildFileHead(std::span<std::byte, fileHeadSize>(headBuffer_.data(), fileHeadSize),
                  headValues(), heads_);
    // The JUNK that fills the head is on disk since the file was created:
    // only the records before it, its own header and the 'movi' list's
    // header are written again.
    const std::size_t before = end_ > fileHeadSize ? usedHeadBytes(heads_) - sizeof(ListHeader)
                                                   : fileHeadSize;
    if (!sink_.writeAt(0, headBuffer_.data(), before) ||
        !sink_.writeAt(moviListOffset, headBuffer_.data() + moviListOffset, sizeof(ListHeader)))
        return AVIERR_FILEWRITE;
    return AVIERR_OK;
}

int AviWriter::videoStream() const
{
    for (int stream = 0; stream < static_cast<int>(heads_.size()); ++stream) {
        if (heads_[stream].header.fccType == streamtypeVIDEO)
            return stream;
    }
    return -1;
}

// The head's values from what has been written so far.
FileHeadValues AviWriter::headValues()
{
    FileHeadValues values;
    values.riffSize = firstRiffSize_;
    values.moviSize = firstMoviSize_;
    AVIMAINHEADER& main = values.main;
    main.dwFlags = AVIF_ISINTERLEAVED | AVIF_TRUSTCKTYPE | (hasLegacyIndex_ ? AVIF_HASINDEX : 0);
    main.dwStreams = static_cast<DWORD>(heads_.size());

    double seconds = 0;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < heads_.size(); ++i) {
        // The stream headers in heads_ are updated here as well, so this must run before they are
        // written out.
        AVISTREAMHEADER& header = heads_[i].header;
        const Track& track = tracks_[i];
        header.dwLength = static_cast<DWORD>(track.length);
        header.dwSuggestedBufferSize = track.largestChunk;
        main.dwSuggestedBufferSize = std::max(main.dwSuggestedBufferSize, track.largestChunk);
        // The longest stream sets the duration: 300 frames at scale 1 and rate 30 last 10 seconds.
        seconds = std::max(seconds, static_cast<double>(track.length) * header.dwScale /
                                        header.dwRate);
        bytes += track.bytes;
    }
    if (seconds > 0)
        main.dwMaxBytesPerSec = static_cast<DWORD>(static_cast<double>(bytes) / seconds + 0.5);

    if (int video = videoStream(); video >= 0) {
        const StreamHead& head = heads_[video];
        const Track& track = tracks_[video];
        // Adding 0.5 rounds to the nearest microsecond; 15 frames a second give 66667.
        main.dwMicroSecPerFrame = static_cast<DWORD>(
            1e6 * head.header.dwScale / head.header.dwRate + 0.5);
        // The main header counts only the first segment's frames, the extended one those of the
        // whole file.
        main.dwTotalFrames = static_cast<DWORD>(track.firstSegmentLength);
        values.odml.dwTotalFrames = static_cast<DWORD>(track.length);
        // The format may be unset or short; the frame rectangle then gives the size. A negative
        // height means rows stored top-down, so its sign is dropped.
        if (head.format.size() >= sizeof(vfw::BITMAPINFOHEADER)) {
            vfw::BITMAPINFOHEADER bitmap;
            std::memcpy(&bitmap, head.format.data(), sizeof bitmap);
            main.dwWidth = static_cast<DWORD>(bitmap.biWidth);
            main.dwHeight = static_cast<DWORD>(bitmap.biHeight < 0 ? -bitmap.biHeight
                                                                   : bitmap.biHeight);
        } else {
            main.dwWidth = static_cast<DWORD>(head.header.rcRight - head.header.rcLeft);
            main.dwHeight = static_cast<DWORD>(head.header.rcBottom - head.header.rcTop);
        }
    }
    return values;
}

HRESULT AviWriter::finish()
{
    HRESULT result = checkpoint();
    // A file of one segment gets its legacy index here; a longer one got it when its second
    // segment began.
    if (result == AVIERR_OK && segment_ == 0)
        result = writeLegacyIndex();
    // Whatever failed, the file ends where its last complete record ends:
    // the tail of a write that stopped half way is cut off.
    if (!sink_.truncate(end_) && result == AVIERR_OK)
        result = AVIERR_FILEWRITE;
    // The file is closed even after an earlier failure, and the first failure is the one returned.
    if (!sink_.close() && result == AVIERR_OK)
        result = AVIERR_FILEWRITE;
    return result;
}

bool AviWriter::holdsData() const
{
    // The byte test covers a sample stream that has received less than one whole sample and so
    // still has length 0.
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [](const Track& track) { return track.length > 0 || track.bytes > 0; });
}

void AviWriter::discard()
{
    sink_.close();
    ::unlink(path_.c_str());
}

} // namespace avifile
