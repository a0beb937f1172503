// WAV decoding, refusal of damaged files, and the clip cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "support/test_world.h"

namespace {

// Builds WAV files byte by byte in memory and checks what the decoder makes of them, whole or
// damaged. The small writers append little-endian fields, Wav assembles them into a file, and
// Decode passes it on under a fixed path that the error checks expect to see again. The cache
// tests write such bytes into a temporary content folder and load them by relative path, and the
// last test loads the game's own sounds. The content root is shared by the whole process, so tests
// that load by path set it first.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, as WAV files are little-endian: 0x12345678 is written as 78 56 34 12.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// Reads exactly four characters, so the shorter name has to be padded, as in 'fmt ' with its
// space.
void PutTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// The defaults describe 16-bit mono PCM. Tag 1 is PCM and 3 is float. The tests fill this by
// position, so the order of the fields matters.
struct WavSpec {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 48000;
    uint16_t bits = 16;
};

// A WAV file: RIFF header, an optional chunk before 'fmt ', 'fmt ', 'data'.
std::vector<uint8_t> Wav(const WavSpec& s, const std::vector<uint8_t>& data,
                         const std::vector<uint8_t>& before = {}) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    b.insert(b.end(), before.begin(), before.end());
    PutTag(b, "fmt ");
    // The size of the plain 'fmt ' body: the six fields written next add up to 16 bytes.
    Put32(b, 16);
    Put16(b, s.tag);
    Put16(b, s.channels);
    Put32(b, s.rate);
    // Bytes per second, then bytes per frame. For 16-bit stereo at 48 kHz these are 192000 and 4.
    Put32(b, s.rate * s.channels * s.bits / 8);
    Put16(b, static_cast<uint16_t>(s.channels * s.bits / 8));
    Put16(b, s.bits);
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out its own tag and size field. Three 16-bit samples make a file of 44
    // + 6 = 50 bytes, so 42 is stored.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> v) {
    std::vector<uint8_t> b;
    // The cast keeps the two's complement bits, so -8192 becomes 0xE000 and is written as 00 E0.
    for (int16_t x : v) Put16(b, static_cast<uint16_t>(x));
    return b;
}

std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes, std::string& error) {
    return AudioClip::FromWav(bytes, "content/audio/test.wav", error);
}

}  // namespace

TEST(WavDecoding, EveryEncodingDecodesToTheSameValues) {
    // Each file holds the frames (+0.5, -0.25) per channel at 48 kHz, written in its own encoding.
    std::vector<uint8_t> float32;
    for (float f : {0.5f, -0.25f}) {
        uint32_t u;
        // Copies the float's bits unchanged into an integer, which can then be written in the
        // file's byte order.
        std::memcpy(&u, &f, 4);
        Put32(float32, u);
    }
    // Eight-bit samples are unsigned around 128, so 192 gives (192 - 128) / 128 = 0.5 and 96 gives
    // -0.25. The wider PCM samples are signed: 16384 / 32768 = 0.5.
    struct Case {
        const char* name;
        WavSpec spec;
        std::vector<uint8_t> monoData;
    } cases[] = {
        {"8-bit", {1, 1, 48000, 8}, {192, 96}},
        {"16-bit", {1, 1, 48000, 16}, Pcm16({16384, -8192})},
        {"24-bit", {1, 1, 48000, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0xE0}},
        {"float", {3, 1, 48000, 32}, float32},
    };
    for (const Case& c : cases) {
        for (uint16_t channels : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (channels == 2 ? " stereo" : " mono"));
            WavSpec spec = c.spec;
            spec.channels = channels;
            // Stereo: the same sample in both channels of a frame.
            std::vector<uint8_t> data;
            const size_t bytesPerSample = c.spec.bits / 8;
            // Samples are interleaved, so a frame's bytes are repeated for each channel before the
            // next frame begins. At 24 bits, frame 1 is bytes 3 to 5 of the mono data.
            for (size_t f = 0; f < 2; ++f)
                for (int ch = 0; ch < channels; ++ch)
                    data.insert(data.end(), c.monoData.begin() + f * bytesPerSample,
                                c.monoData.begin() + (f + 1) * bytesPerSample);
            std::string error;
            auto clip = Decode(Wav(spec, data), error);
            ASSERT_TRUE(clip) << error;
            EXPECT_EQ(clip->channels(), channels);
            ASSERT_EQ(clip->frames(), 2u);
            for (int ch = 0; ch < channels; ++ch) {
                EXPECT_FLOAT_EQ(clip->Sample(0, ch), 0.5f);
                EXPECT_FLOAT_EQ(clip->Sample(1, ch), -0.25f);
            }
        }
    }
}

TEST(WavDecoding, OtherRatesAreBroughtToTheMixerRateKeepingTheirLength) {
    // 24 kHz: every frame becomes two, the new one halfway between its neighbours.
    std::string error;
    auto clip = Decode(Wav({1, 1, 24000, 16}, Pcm16({0, 16384, 0, -16384})), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sourceRate(), 24000);
    ASSERT_EQ(clip->frames(), 8u);
    // Output frame 1 falls between source values 0 and 0.5. Output frame 2 is source frame 1
    // itself, which must come through unchanged.
    EXPECT_FLOAT_EQ(clip->Sample(1, 0), 0.25f);
    EXPECT_FLOAT_EQ(clip->Sample(2, 0), 0.5f);

    // One second at 22.05 kHz lasts one second at 48 kHz.
    std::vector<uint8_t> second(22050 * 4, 0);
    // Four bytes per stereo frame make 22050 frames. The ratio of the two rates is not a whole
    // number here, so rounding could easily lose or add a frame.
    clip = Decode(Wav({1, 2, 22050, 16}, second), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 48000u);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
}

TEST(WavDecoding, UnknownChunksAndOddPaddingAreSkipped) {
    // An odd-sized LIST chunk with its pad byte comes before 'fmt '.
    std::vector<uint8_t> list;
    PutTag(list, "LIST");
    // The stored size does not count the pad byte. A reader that stepped 3 bytes instead of 4
    // would look for the 'fmt ' tag one byte too early.
    Put32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});
    std::string error;
    auto clip = Decode(Wav({}, Pcm16({100, 200, 300}), list), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 3u);
}

TEST(WavDecoding, DamagedFilesAreRefusedWithTheFileAndPlaceNamed) {
    const std::vector<uint8_t> good = Wav({}, Pcm16({1, 2, 3, 4}));
    // Overwrites bytes in a copy without changing its length, so the offset plus the new bytes
    // must stay within the 52 bytes of the good file.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, bytes.data(), bytes.size());
        return b;
    };
    auto le32 = [](uint32_t v) {
        std::vector<uint8_t> b;
        Put32(b, v);
        return b;
    };
    auto le16 = [](uint16_t v) {
        std::vector<uint8_t> b;
        Put16(b, v);
        return b;
    };
    // Offsets in `good`: RIFF 0, WAVE 8, 'fmt ' chunk 12 (body 20), 'data' chunk 36 (body 44).
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Faults inside a chunk are reported at the chunk's header, not at the field: a zero rate
        // written at byte 24 is named as byte 12. The truncated case loses 3 of its 8 data bytes,
        // hence the 5 left, and 601000 one-byte frames at 1000 per second last 601 s, just over
        // the limit.
        const char* expected;
    } cases[] = {
        {"empty", {}, "byte 0: 0 bytes is too short"},
        {"wrong magic", with(0, {'R', 'I', 'F', 'X'}), "byte 0: not a WAV file"},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '}), "byte 0: not a WAV file"},
        {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 3),
         "byte 36: the 'data' chunk claims 8 bytes; only 5 are left"},
        {"absurd chunk size", with(40, le32(0xFFFFFFF0u)),
         "byte 36: the 'data' chunk claims 4294967280 bytes"},
        {"absurd fmt size", with(16, le32(0x7FFFFFFFu)), "byte 12: the 'fmt ' chunk claims"},
        {"short fmt", with(16, le32(8)), "byte 12: the 'fmt ' chunk has 8 bytes"},
        {"compressed", with(20, le16(2)), "byte 12: sample format 2 is not PCM or float"},
        {"six channels", with(22, le16(6)), "byte 12: 6 channels; clips are mono or stereo"},
        {"zero rate", with(24, le32(0)), "byte 12: a rate of 0 frames per second"},
        {"12-bit", with(34, le16(12)), "byte 12: 12-bit PCM samples are not supported"},
        {"frame size", with(32, le16(4)), "byte 12: a frame of 4 bytes"},
        {"no data", std::vector<uint8_t>(good.begin(), good.begin() + 36),
         "byte 12: there is no 'data' chunk"},
        {"no fmt", with(12, {'j', 'u', 'n', 'k'}), "byte 12: there is no 'fmt ' chunk"},
        {"no whole frame", Wav({1, 2, 48000, 16}, {1, 2}),
         "byte 36: the 'data' chunk holds no whole frame"},
        {"hours long", Wav({1, 1, 1000, 8}, std::vector<uint8_t>(601000, 128)),
         "byte 36: the sound lasts 601 s; clips are at most 600 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, error));
        // Searching backwards from position 0 can match only at the very start, so the error has
        // to begin with the file's path.
        EXPECT_EQ(error.rfind("content/audio/test.wav: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(WavDecoding, EveryCutOfAGoodFileIsRefused) {
    // Bounds checks under the sanitizers: no prefix reads past its end or decodes as a clip.
    const std::vector<uint8_t> good = Wav({1, 2, 44100, 16}, Pcm16({1, 2, 3, 4, 5, 6}));
    // Stops one short of the full 56 bytes, because the whole file is valid. Cuts inside the
    // samples are refused too, since the 'data' chunk still claims all 12 bytes.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        std::string error;
        EXPECT_FALSE(Decode(cut, error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
}

class ClipCacheTest : public ::testing::Test {
  protected:
    ClipCacheTest() {
        // The folder has to exist before Write is called, as opening a stream does not create
        // directories.
        std::filesystem::create_directories(root / "audio");
        AudioClips::SetContentRoot(root.path());
    }
    // The body of a destructor runs before the members are destroyed, so the shared root stops
    // pointing at the temporary folder while that folder still exists.
    ~ClipCacheTest() override { AudioClips::SetContentRoot({}); }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the next load. Binary mode keeps them from being altered as line endings.
        std::ofstream(root / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    TempDir root;
    LogCapture log;
};

TEST_F(ClipCacheTest, AClipIsDecodedOnceAndShared) {
    Write("audio/a.wav", Wav({}, Pcm16({1, 2, 3})));
    std::string error;
    AudioClipRef first = AudioClips::Load("audio/a.wav", error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->name(), "content/audio/a.wav");
    // Even after the file changes, the path gives the copy already decoded.
    Write("audio/a.wav", Wav({}, Pcm16({1})));
    // Compares references, not contents: the same object must come back, although the file now
    // holds one frame instead of three.
    EXPECT_EQ(AudioClips::Load("audio/a.wav", error), first);
}

TEST_F(ClipCacheTest, BadPathsAndFilesNameTheFileAndAreLoggedOnce) {
    // Only two bytes follow the 12-byte header, too few for another chunk header, so the search
    // ends without a 'fmt ' chunk.
    Write("audio/bad.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a'});
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"audio/missing.wav", "content/audio/missing.wav: no such file"},
        {"../secret.wav", "content/../secret.wav: '../secret.wav' leaves the content folder"},
        {"audio/bad.wav", "content/audio/bad.wav: byte 12: there is no 'fmt ' chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(AudioClips::Load(c.path, error));
        EXPECT_EQ(error, c.expected);
        // Load has already failed once for this path, and two more attempts follow. Together they
        // may leave a single line in the log, so a sound that is asked for repeatedly does not
        // flood it.
        EXPECT_FALSE(AudioClips::LoadOrLog(c.path));
        EXPECT_FALSE(AudioClips::LoadOrLog(c.path));
        EXPECT_EQ(log.Count(c.expected), 1u);
    }
}

TEST(ShippedSounds, EverySoundOfTheGameLoads) {
    // Set here explicitly so the result does not depend on which test ran before.
    AudioClips::SetContentRoot({});
    const char* effects[] = {"click",  "punch",  "hit",  "building_hit", "collapse", "footstep",
                             "splash", "whoosh", "coin", "fail",         "win"};
    for (const char* name : effects) {
        std::string error;
        AudioClipRef c = AudioClips::Load(std::string("audio/") + name + ".wav", error);
        EXPECT_TRUE(c) << error;
        // A sound that fails to load is skipped here instead of ending the test, so the remaining
        // effects are still checked.
        if (c) {
            EXPECT_LT(c->length(), 4.0f) << name;
        }
    }
    for (const char* name : {"audio/music.wav", "audio/menu_music.wav"}) {
        std::string error;
        AudioClipRef c = AudioClips::Load(name, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->channels(), 2);
        EXPECT_GE(c->length(), 8.0f);
        EXPECT_LE(c->length(), 16.0f);
        // The loop's seam: the step from the last frame back to the first is no bigger than the
        // biggest step inside the music.
        float biggest = 0;
        // Starts at 1 because each frame is compared with the one before it. Only the first
        // channel is measured, here and at the seam.
        for (size_t f = 1; f < c->frames(); ++f)
            biggest = std::max(biggest, std::abs(c->Sample(f, 0) - c->Sample(f - 1, 0)));
        // A bigger jump than any in the music itself would be heard as a click each time the loop
        // starts again.
        EXPECT_LE(std::abs(c->Sample(0, 0) - c->Sample(c->frames() - 1, 0)), biggest) << name;
    }
}
