// The codec module's answers to the driver messages that do not need a
// decoder to check: opening, the state block, format questions, misuse.
#include "tests/x264vfw/codec_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vfw;
using namespace codec_test;

namespace {

// Goes straight to the module's DriverProc, past the compressor manager, so a test sees the raw
// return values and picks the instance id itself. The pointer from driverProc() is called
// unchecked: a test has to assert that it is not null first.
LRESULT callDriver(DWORD_PTR id, unsigned int message, const void* p1 = nullptr, LPARAM p2 = 0)
{
    return driverProc()(id, nullptr, message, reinterpret_cast<LPARAM>(p1), p2);
}

} // namespace

TEST(CodecOpen, OpensAsAVideoCompressorUnderItsHandlersOnly)
{
    ASSERT_NE(driverProc(), nullptr) << "x264vfw.dll not found beside the test program";
    // The handler matches in upper and lower case, but the type and the mode must fit as well: a
    // known handler is still refused as "audc" or for decompression.
    struct Case {
        DWORD type;
        DWORD handler;
        unsigned int mode;
        bool opens;
    } cases[] = {
        {ICTYPE_VIDEO, kX264, ICMODE_COMPRESS, true},
        {ICTYPE_VIDEO, fourCC('x', '2', '6', '4'), ICMODE_COMPRESS, true},
        {ICTYPE_VIDEO, kH264, ICMODE_COMPRESS, true},
        {ICTYPE_VIDEO, fourCC('h', '2', '6', '4'), ICMODE_QUERY, true},
        {ICTYPE_VIDEO, fourCC('X', 'V', 'I', 'D'), ICMODE_COMPRESS, false},
        {ICTYPE_VIDEO, 0, ICMODE_COMPRESS, false},
        {fourCC('a', 'u', 'd', 'c'), kX264, ICMODE_COMPRESS, false},
        {ICTYPE_VIDEO, kH264, ICMODE_DECOMPRESS, false},
    };
    for (const Case& c : cases) {
        // The last field, dwError, starts at 0, which is ICERR_OK. A refused open must therefore
        // write a reason there itself for the check in the else branch to pass.
        ICOPEN open{sizeof(ICOPEN), c.type, c.handler, 0, c.mode, 0};
        const LRESULT id = callDriver(0, DRV_OPEN, nullptr, reinterpret_cast<LPARAM>(&open));
        EXPECT_EQ(id != 0, c.opens) << std::hex << "type " << c.type << " handler " << c.handler
                                    << " mode " << c.mode;
        // The id that DRV_OPEN returns is the instance: it goes with each later message and is
        // dead after DRV_CLOSE. Zero means that nothing was opened, so there is nothing to close.
        if (id != 0) {
            // An opened instance answers on its id.
            EXPECT_GT(callDriver(static_cast<DWORD_PTR>(id), ICM_GETSTATE), 0);
            EXPECT_EQ(callDriver(static_cast<DWORD_PTR>(id), DRV_CLOSE), 1);
        } else {
            EXPECT_NE(open.dwError, ICERR_OK);
        }
    }
    // Without an ICOPEN (a caller that only configures) the open succeeds.
    const LRESULT bare = callDriver(0, DRV_OPEN);
    EXPECT_NE(bare, 0);
    callDriver(static_cast<DWORD_PTR>(bare), DRV_CLOSE);
    // Instance messages without an instance are refused, not followed.
    EXPECT_EQ(callDriver(0, ICM_COMPRESS_END), ICERR_BADHANDLE);
}

TEST(CodecOpen, CompressorManagerFindsItUnderTheOutputFourCC)
{
    Codec byH264(kH264);
    EXPECT_TRUE(byH264.isOpen());
    Codec byOther(fourCC('M', 'J', 'P', 'G'));
    EXPECT_FALSE(byOther.isOpen());

    ICINFO info{};
    // ICM_GETINFO answers with the number of bytes it filled in, not with ICERR_OK.
    EXPECT_EQ(byH264.send(ICM_GETINFO, &info, sizeof info), static_cast<LRESULT>(sizeof info));
    EXPECT_EQ(info.fccType, ICTYPE_VIDEO);
    // The handler reported is the output code, the same one that ICM_COMPRESS_GET_FORMAT puts in
    // biCompression, and not kX264.
    EXPECT_EQ(info.fccHandler, kH264);
    EXPECT_TRUE(info.dwFlags & VIDCF_QUALITY);
    EXPECT_EQ(byH264.send(ICM_CONFIGURE), ICERR_UNSUPPORTED);
}

TEST(CodecState, BlockHasRoomForBothSwitchesAndStartsWithThemOff)
{
    Codec codec;
    ASSERT_TRUE(codec.isOpen());
    const LRESULT size = codec.send(ICM_GETSTATE);
    // Byte 604 is the last one read below, so the block needs at least 605 bytes. This has to stop
    // the test, since block[604] would otherwise be read past the end.
    ASSERT_GE(size, 605);
    const std::vector<std::uint8_t> block = codec.state();
    ASSERT_EQ(block.size(), static_cast<std::size_t>(size));
    // The block opens with its own length as a 32-bit number. It is copied out because a byte
    // buffer promises no alignment for a direct read.
    std::uint32_t sizeField;
    std::memcpy(&sizeField, block.data(), 4);
    EXPECT_EQ(sizeField, static_cast<std::uint32_t>(size));
    EXPECT_EQ(block[28], 0);   // the caller's quality is not followed
    EXPECT_EQ(block[604], 0);  // limited range

    std::vector<std::uint8_t> tooSmall(static_cast<std::size_t>(size) - 1);
    // A buffer one byte short gets an error, not a truncated block.
    EXPECT_LT(codec.send(ICM_GETSTATE, tooSmall.data(), static_cast<LPARAM>(tooSmall.size())), 0);
}

TEST(CodecState, RefusesABadBlockAndKeepsWhatItHad)
{
    Codec codec;
    ASSERT_TRUE(codec.isOpen());
    std::vector<std::uint8_t> good = codec.state();
    ASSERT_GE(good.size(), 605u);
    good[28] = 1;  // a change, to see that refused blocks do not undo it
    ASSERT_GT(codec.setState(good), 0);

    auto setU32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        std::memcpy(&b[at], &v, 4);
    };
    // Each case spoils one thing in a copy of the good block, so a refusal can be put down to that
    // field. The size field of 600 is wrong for certain, as the block has at least 605 bytes.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    } cases[] = {
        {"block one byte short", [](auto& b) { b.pop_back(); }},
        {"block one byte long", [](auto& b) { b.push_back(0); }},
        {"size field", [&](auto& b) { setU32(b, 0, 600); }},
        {"version", [&](auto& b) { setU32(b, 4, 99); }},
        {"rate factor 0", [&](auto& b) { setU32(b, 8, 0); }},
        {"rate factor above 51", [&](auto& b) { setU32(b, 8, 600); }},
        {"unknown speed", [&](auto& b) { setU32(b, 12, 40); }},
        {"byte 28 not a switch", [](auto& b) { b[28] = 2; }},
        {"byte 604 not a switch", [](auto& b) { b[604] = 0xFF; }},
        {"reserved byte set", [](auto& b) { b[300] = 1; }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        c.spoil(bad);
        // In most cases byte 28 is still 1 here and turns to 0, so a block taken by mistake shows
        // up in the state. The case that sets it to 2 keeps its 2, or it would no longer test a
        // bad switch.
        bad[28] = bad[28] == 1 ? 0 : bad[28];  // would undo the change if taken
        EXPECT_LE(codec.setState(bad), 0) << c.what;
        // Comparing the whole block also catches a codec that copies some fields before it finds
        // the bad one.
        EXPECT_EQ(codec.state(), good) << c.what;
    }
    // The length arrives as a signed number. Read as unsigned, -1 would pass a check that merely
    // asks for enough bytes.
    EXPECT_LE(codec.send(ICM_SETSTATE, good.data(), -1), 0);
}

namespace {

// A null out asks whether the input can be taken at all; otherwise the pair is judged. The header
// is the first member of FrameFormat, so the masks lie directly behind it, where BI_BITFIELDS has
// them.
LRESULT query(Codec& codec, const FrameFormat& in, const BITMAPINFOHEADER* out = nullptr)
{
    return codec.send(ICM_COMPRESS_QUERY, &in, reinterpret_cast<LPARAM>(out));
}

} // namespace

TEST(CodecQuery, TakesEvenBottomUpRgbFramesAndRefusesTheRest)
{
    Codec codec;
    ASSERT_TRUE(codec.isOpen());
    // The 24-bit cases are 322 wide because the two row layouts differ there: 322 * 3 = 966 bytes
    // packed, 968 when rounded up to a multiple of 4 as DIB rows are. At 320 both give 960.
    // Likewise 16386 is even, so that case cannot fail for being odd.
    struct Case {
        const char* what;
        InputKind kind;
        int width;
        int height;
        std::function<void(FrameFormat&)> change;
        bool taken;
    } cases[] = {
        {"32 bits", InputKind::Bgrx32, 320, 240, nullptr, true},
        {"24 bits, packed rows", InputKind::Bgr24Packed, 322, 240, nullptr, true},
        {"24 bits, DIB rows", InputKind::Bgr24Dib, 322, 240, nullptr, true},
        {"24 bits, DIB rows with their size", InputKind::Bgr24Dib, 322, 240,
         [](FrameFormat& f) { f.header.biSizeImage = 968 * 240; }, true},
        {"16 bits", InputKind::Rgb565, 320, 240, nullptr, true},
        {"16 bits, 565 masks", InputKind::Rgb565Bitfields, 320, 240, nullptr, true},
        {"16 bits, 555 masks", InputKind::Rgb555Bitfields, 320, 240, nullptr, true},
        {"smallest", InputKind::Bgrx32, 2, 2, nullptr, true},
        {"odd width", InputKind::Bgrx32, 321, 240, nullptr, false},
        {"odd height", InputKind::Bgrx32, 320, 241, nullptr, false},
        {"no width", InputKind::Bgrx32, 0, 240, nullptr, false},
        {"negative width", InputKind::Bgrx32, -320, 240, nullptr, false},
        {"top-down", InputKind::Bgrx32, 320, -240, nullptr, false},
        {"wider than H.264 allows here", InputKind::Bgrx32, 16386, 16, nullptr, false},
        {"8 bits", InputKind::Bgrx32, 320, 240, [](FrameFormat& f) { f.header.biBitCount = 8; }, false},
        {"compressed input", InputKind::Bgrx32, 320, 240,
         [](FrameFormat& f) { f.header.biCompression = fourCC('M', 'J', 'P', 'G'); }, false},
        {"two planes", InputKind::Bgrx32, 320, 240, [](FrameFormat& f) { f.header.biPlanes = 2; }, false},
        {"short header", InputKind::Bgrx32, 320, 240, [](FrameFormat& f) { f.header.biSize = 12; }, false},
        {"image smaller than the rows", InputKind::Bgr24Packed, 322, 240,
         [](FrameFormat& f) { f.header.biSizeImage -= 1; }, false},
        {"unknown masks", InputKind::Rgb565Bitfields, 320, 240,
         [](FrameFormat& f) { f.masks[0] = 0x0F00; }, false},
        {"masks on 32 bits", InputKind::Bgrx32, 320, 240,
         [](FrameFormat& f) { f.header.biCompression = BI_BITFIELDS; }, false},
    };
    for (const Case& c : cases) {
        FrameFormat in = frameFormat(c.kind, c.width, c.height);
        // A case with nullptr holds an empty std::function, which would throw if called.
        if (c.change)
            c.change(in);
        const LRESULT expected = c.taken ? ICERR_OK : ICERR_BADFORMAT;
        EXPECT_EQ(query(codec, in), expected) << c.what;
        // Whatever the query refuses cannot be begun or sized either.
        BITMAPINFOHEADER out{};
        if (!c.taken) {
            EXPECT_EQ(codec.send(ICM_COMPRESS_GET_FORMAT, &in, reinterpret_cast<LPARAM>(&out)),
                      ICERR_BADFORMAT) << c.what;
            EXPECT_EQ(codec.send(ICM_COMPRESS_GET_SIZE, &in, reinterpret_cast<LPARAM>(&out)),
                      ICERR_BADFORMAT) << c.what;
            // No output format is passed, so the refusal has to come from the input alone.
            EXPECT_EQ(codec.send(ICM_COMPRESS_BEGIN, &in, 0), ICERR_BADFORMAT) << c.what;
        }
    }
}

TEST(CodecQuery, GivesTheCompressedFormatAndTakesOnlyThatAsOutput)
{
    Codec codec;
    ASSERT_TRUE(codec.isOpen());
    const FrameFormat in = frameFormat(InputKind::Bgrx32, 640, 360);
    // With no output pointer the message returns the size of the format to allocate; with one, as
    // below, it fills the format in and returns ICERR_OK.
    EXPECT_EQ(codec.send(ICM_COMPRESS_GET_FORMAT, &in, 0), static_cast<LRESULT>(sizeof(BITMAPINFOHEADER)));
    BITMAPINFOHEADER out{};
    ASSERT_EQ(codec.send(ICM_COMPRESS_GET_FORMAT, &in, reinterpret_cast<LPARAM>(&out)), ICERR_OK);
    EXPECT_EQ(out.biSize, 40u);
    EXPECT_EQ(out.biWidth, 640);
    EXPECT_EQ(out.biHeight, 360);
    EXPECT_EQ(out.biPlanes, 1);
    EXPECT_EQ(out.biBitCount, 24);
    EXPECT_EQ(out.biCompression, kH264);
    // Room for at least an uncompressed 4:2:0 picture.
    EXPECT_GE(codec.send(ICM_COMPRESS_GET_SIZE, &in, reinterpret_cast<LPARAM>(&out)), 640 * 360 * 3 / 2);

    EXPECT_EQ(query(codec, in, &out), ICERR_OK);
    // Each copy differs from the accepted format in a single field. The width of 320 against an
    // input of 640 shows that the codec does not offer to scale.
    BITMAPINFOHEADER otherCodec = out;
    otherCodec.biCompression = fourCC('M', 'J', 'P', 'G');
    EXPECT_EQ(query(codec, in, &otherCodec), ICERR_BADFORMAT);
    BITMAPINFOHEADER otherSize = out;
    otherSize.biWidth = 320;
    EXPECT_EQ(query(codec, in, &otherSize), ICERR_BADFORMAT);
}

TEST(CodecMessages, MisuseIsRefusedWithoutHarm)
{
    Codec codec;
    ASSERT_TRUE(codec.isOpen());
    const FrameFormat in = frameFormat(InputKind::Bgrx32, 64, 48);
    BITMAPINFOHEADER out{};
    ASSERT_EQ(codec.send(ICM_COMPRESS_GET_FORMAT, &in, reinterpret_cast<LPARAM>(&out)), ICERR_OK);
    std::vector<std::uint8_t> frame(64 * 48 * 4, 0x80), buffer(static_cast<std::size_t>(
        codec.send(ICM_COMPRESS_GET_SIZE, &in, reinterpret_cast<LPARAM>(&out))));
    // The codec reports the frame's size in this header, so it is a copy and out stays as the
    // format that ICM_COMPRESS_BEGIN is given.
    BITMAPINFOHEADER produced = out;
    DWORD flags = 0;
    ICCOMPRESS c{};
    c.lpbiOutput = &produced;
    c.lpOutput = buffer.data();
    c.lpbiInput = &in.header;
    c.lpInput = frame.data();
    c.lpdwFlags = &flags;
    c.dwQuality = 7500;

    // The structure is complete and its buffers are large enough, so what is refused here is the
    // order of the calls.
    EXPECT_LT(codec.send(ICM_COMPRESS, &c, sizeof c), 0) << "before ICM_COMPRESS_BEGIN";
    ASSERT_EQ(codec.send(ICM_COMPRESS_BEGIN, &in, reinterpret_cast<LPARAM>(&out)), ICERR_OK);
    EXPECT_EQ(codec.send(ICM_COMPRESS, nullptr, sizeof c), ICERR_BADPARAM);
    EXPECT_EQ(codec.send(ICM_COMPRESS, &c, sizeof c - 8), ICERR_BADPARAM);
    // The faults go into copies, because c must stay intact for the proper frame at the end.
    ICCOMPRESS noInput = c;
    noInput.lpInput = nullptr;
    EXPECT_EQ(codec.send(ICM_COMPRESS, &noInput, sizeof c), ICERR_BADPARAM);
    // A 128x96 frame would need 128 * 96 * 4 = 49152 bytes, while the buffer holds 64 * 48 * 4 =
    // 12288. Trusting this header over the format given at the start would read far past the
    // input.
    const FrameFormat larger = frameFormat(InputKind::Bgrx32, 128, 96);
    ICCOMPRESS otherShape = c;
    otherShape.lpbiInput = &larger.header;
    EXPECT_EQ(codec.send(ICM_COMPRESS, &otherShape, sizeof c), ICERR_BADFORMAT);
    EXPECT_EQ(codec.send(ICM_COMPRESS_FRAMES_INFO, nullptr, 0), ICERR_BADPARAM);
    EXPECT_EQ(codec.send(0x4FFF), ICERR_UNSUPPORTED);

    // After all that, a proper frame still comes out.
    EXPECT_EQ(codec.send(ICM_COMPRESS, &c, sizeof c), ICERR_OK);
    EXPECT_GT(produced.biSizeImage, 0u);
    EXPECT_EQ(codec.send(ICM_COMPRESS_END), ICERR_OK);
    // ICM_COMPRESS_END closes the sequence but not the instance: the same structure that has just
    // worked is refused until the next ICM_COMPRESS_BEGIN.
    EXPECT_LT(codec.send(ICM_COMPRESS, &c, sizeof c), 0) << "after ICM_COMPRESS_END";
}
