// The AVI file library: the AVIFile calls through which the recorder writes
// its output, over our own RIFF/OpenDML writer.
//
// Layout of a file:
//   RIFF 'AVI '
//     LIST 'hdrl'  avih, LIST 'strl' per stream (strh, strf, indx), LIST 'odml'
//                  (dmlh), then JUNK up to 64 KiB, so the whole head can be
//                  rewritten in place when streams are added or lengths
//                  change; it has room for three streams
//     LIST 'movi'  ##dc (video) and ##wb (audio) chunks in the order written;
//                  between them each stream's ix## standard index chunks, each
//                  reserved with room for 4096 entries just before the first
//                  chunk it indexes and filled in place
//     idx1         legacy index of the first RIFF segment
//   RIFF 'AVIX'    further segments, each started before the current RIFF
//     LIST 'movi'  chunk would pass 1 GiB; indexed by their ix## chunks only
//
// Crash safety: four times a second (checked at every write), when a stream
// is added or released and before every new segment, the entries of the
// chunks written since are put into their ix## chunks, then the head (super
// indexes, lengths, frame counts, buffer sizes) is rewritten and the RIFF and
// 'movi' sizes are set to the end of the data. After each such checkpoint the
// file on disk is a valid OpenDML AVI that readers follow without idx1; a
// process killed at any moment loses at most the chunks written since the
// last checkpoint, about a quarter of a second of recording.
//
// A stream can index 1024 x 4096 chunks (46 hours at 25 frames a second);
// writes beyond that fail with AVIERR_BUFFERTOOSMALL.
//
// Every call on a file, and on its streams, is serialised by one mutex per
// file, so several threads may write different streams of one file at once.
#pragma once

#include "platform/types/win_types.h"

namespace avifile {

struct AviFile;
struct AviStream;
using PAVIFILE = AviFile*;
using PAVISTREAM = AviStream*;

// Results: 0 is success, errors are the documented AVIERR values.
constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT makeAviError(int code)
{
    return static_cast<HRESULT>(0x80040000u | static_cast<unsigned>(0x4000 + code));
}
constexpr HRESULT AVIERR_UNSUPPORTED = makeAviError(101);   // 0x80044065
constexpr HRESULT AVIERR_BADFORMAT = makeAviError(102);
constexpr HRESULT AVIERR_MEMORY = makeAviError(103);
constexpr HRESULT AVIERR_INTERNAL = makeAviError(104);
constexpr HRESULT AVIERR_BADFLAGS = makeAviError(105);
constexpr HRESULT AVIERR_BADPARAM = makeAviError(106);
constexpr HRESULT AVIERR_BADSIZE = makeAviError(107);
constexpr HRESULT AVIERR_BADHANDLE = makeAviError(108);
constexpr HRESULT AVIERR_FILEREAD = makeAviError(109);
constexpr HRESULT AVIERR_FILEWRITE = makeAviError(110);
constexpr HRESULT AVIERR_FILEOPEN = makeAviError(111);
constexpr HRESULT AVIERR_COMPRESSOR = makeAviError(112);
constexpr HRESULT AVIERR_NOCOMPRESSOR = makeAviError(113);
constexpr HRESULT AVIERR_READONLY = makeAviError(114);
constexpr HRESULT AVIERR_NODATA = makeAviError(115);
constexpr HRESULT AVIERR_BUFFERTOOSMALL = makeAviError(116);
constexpr HRESULT AVIERR_CANTCOMPRESS = makeAviError(117);
constexpr HRESULT AVIERR_USERABORT = makeAviError(198);
constexpr HRESULT AVIERR_ERROR = makeAviError(199);

// AVIFileOpenA modes.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_CREATE = 0x1000;

// AVIStreamWrite flags and index flags.
constexpr DWORD AVIIF_KEYFRAME = 0x00000010;

// AVISTREAMINFOA::dwFlags.
constexpr DWORD AVISTREAMINFO_DISABLED = 0x00000001;
constexpr DWORD AVISTREAMINFO_FORMATCHANGES = 0x00010000;

// AVICOMPRESSOPTIONS::dwFlags.
constexpr DWORD AVICOMPRESSF_INTERLEAVE = 0x00000001;
constexpr DWORD AVICOMPRESSF_DATARATE = 0x00000002;
constexpr DWORD AVICOMPRESSF_KEYFRAMES = 0x00000004;
constexpr DWORD AVICOMPRESSF_VALID = 0x00000008;

constexpr DWORD streamtypeVIDEO = makeFourCC('v', 'i', 'd', 's');
constexpr DWORD streamtypeAUDIO = makeFourCC('a', 'u', 'd', 's');

// What the caller says about a stream when creating it. The library takes
// type, handler, flags, priority, language, rate, scale, start, initial
// frames, quality, sample size, frame rectangle and name from it; length and
// suggested buffer size are recomputed from what is written.
struct AVISTREAMINFOA {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate;
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
};

// How a compressed stream compresses.
struct AVICOMPRESSOPTIONS {
    DWORD fccType;            // compressor type, "vidc"
    DWORD fccHandler;         // compressor handler to open
    DWORD dwKeyFrameEvery;    // a key frame every so many frames (AVICOMPRESSF_KEYFRAMES)
    DWORD dwQuality;          // 0..10000
    DWORD dwBytesPerSecond;   // data rate (AVICOMPRESSF_DATARATE), 0 for none
    DWORD dwFlags;            // AVICOMPRESSF_*
    void* lpFormat;           // wanted output format, or null for the codec's choice
    DWORD cbFormat;
    void* lpParms;            // state block handed to the codec with ICM_SETSTATE
    DWORD cbParms;
    DWORD dwInterleaveEvery;
};

// Library set-up and shut-down; both may be called any number of times.
void AVIFileInit();
void AVIFileExit();

// Opens a file. Only writing is supported: OF_WRITE | OF_CREATE creates a
// new file. An existing file of that name is never replaced or truncated:
// the open fails with AVIERR_FILEOPEN and leaves it as it is. A file that is
// created but cannot be given its first head (a full disk) is removed
// again: AVIERR_FILEWRITE. handler must be null.
//
// A file still open when the process ends through exit() (also Xlib's end
// of a program whose display went away) is completed first, as
// AVIFileRelease does, so that its headers and indexes cover everything
// written to it.
HRESULT AVIFileOpenA(PAVIFILE* file, const char* fileName, UINT mode, const void* handler);

// Completes the file (final headers, indexes, idx1) and closes it. Returns
// 0, or an error when any of that could not be written; what was written
// before stays readable. Streams not yet released can still be released
// afterwards, but no longer written.
HRESULT AVIFileRelease(PAVIFILE file);

// Ends the file of a recording that could not be set up: a file that holds
// no data is closed and removed from its folder; one that does is completed
// as AVIFileRelease does. Streams are then as after AVIFileRelease.
HRESULT AVIFileAbandon(PAVIFILE file);

// The file's first failed write to the disk (full, I/O error, or the file
// found removed from its folder, which is checked four times a second):
// AVIERR_OK while there has been none, else the error, with the system's
// error number (errno; ENOENT for a removed file) in *errorNumber when that
// is not null. From that failure on the file takes no more data: every
// write, stream and format is refused with that error, so that what it
// holds ends at the last good write and is completed from there. Does not
// wait for calls on the file that are under way; any thread.
HRESULT AVIFileWriteError(PAVIFILE file, int* errorNumber);

// Adds a stream; streams are numbered in the order they are created, which
// may happen after other streams already wrote data. A fourth stream is
// refused with AVIERR_BUFFERTOOSMALL.
HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info);

// Sets the stream's format, at position 0 only. On a compressed stream the
// format is that of the uncompressed input, set once; the codec's matching
// output format is stored. A format the codec refuses: AVIERR_BADFORMAT.
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, const void* format, LONG formatSize);

// Makes a stream that compresses every write with the compressor named in
// options and writes the result into source, a video stream. The handler
// class must be null, and so must options->lpFormat (the codec chooses).
// No such compressor: AVIERR_NOCOMPRESSOR; a state block it refuses:
// AVIERR_COMPRESSOR. On failure *compressed is null.
HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source,
                                const AVICOMPRESSOPTIONS* options, const void* handler);

// Writes samples. On a video stream (sample size 0) one write is one frame
// at sample start: positions beyond the end are reached with empty frames
// (at most a million of them), a position already written is skipped
// (success, nothing compressed or written). Key frames are those flagged
// with AVIIF_KEYFRAME on a plain stream, and those the codec made on a
// compressed one. On a stream with a sample size the bytes are appended in
// order, whatever start and samples say. AVIERR_FILEWRITE: the disk took
// the data or its index only in part (full, I/O error), or the file was
// removed; what was written before stays readable, and the file takes no
// more (AVIFileWriteError). samplesWritten and bytesWritten may be null.
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, const void* buffer,
                       LONG bufferSize, DWORD flags, LONG* samplesWritten, LONG* bytesWritten);

// Releases a stream. A compressed stream ends the compression and closes its
// compressor. Returns 0, or an error when the stream's data could not be
// brought to disk.
HRESULT AVIStreamRelease(PAVISTREAM stream);

} // namespace avifile
