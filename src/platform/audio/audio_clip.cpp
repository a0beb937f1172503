// WAV decoding with every size checked against the bytes that are really there, conversion to
// the mixer's rate, and the clip cache.
#include "platform/audio/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/scene/asset_database.h"

namespace {

// Joins the bytes low one first, so the result does not depend on the host's byte order or on p
// being aligned: 0x44 0xAC gives 0xAC44, or 44100.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// The bytes are widened to unsigned before shifting; as a signed int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A chunk id as text for messages; bytes that are not printable show as '?'.
std::string FourCC(const uint8_t* p) {
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i)
        if (p[i] >= 32 && p[i] < 127) s[i] = static_cast<char>(p[i]);
    return s;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    uint32_t rate = 0;
    int bits = 0;
    size_t blockAlign = 0;
};

// One sample of the file's encoding as -1..1.
float DecodeSample(const uint8_t* p, const Format& f) {
    switch (f.bits) {
        case 8:
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;  // unsigned, 128 is silence
        case 16:
            // Going through int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while
            // 0x7FFF ends just under 1.
            return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
        case 24: {
            int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Bit 23 is the sign of a 24-bit sample, so subtracting 2^24 extends it: 0xFFFFFF is
            // 16777215 and becomes -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: {
            // ReadFormat accepts 8, 16, 24 or 32 bits, so this case is the 32-bit one, where the
            // tag tells float from integer.
            const uint32_t u = U32(p);
            if (f.tag == kFormatFloat) {
                float v;
                std::memcpy(&v, &u, sizeof v);
                // NaN and infinities would poison every mix they enter.
                return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
            }
            return static_cast<float>(static_cast<int32_t>(u)) / 2147483648.0f;
        }
    }
}

// Reads the 'fmt ' chunk; "" or what is wrong with it.
std::string ReadFormat(const uint8_t* p, uint32_t size, Format& f) {
    if (size < 16) return fmt::format("the 'fmt ' chunk has {} bytes; it needs 16", size);
    f.tag = U16(p);
    f.channels = U16(p + 2);
    f.rate = U32(p + 4);
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    // An extensible header keeps its real encoding in the sub-format further on, so the tag is
    // replaced before the checks below judge it.
    if (f.tag == kFormatExtensible) {
        if (size < 40)
            return fmt::format("an extensible 'fmt ' chunk has {} bytes; it needs 40", size);
        f.tag = U16(p + 24);  // the first two bytes of the sub-format GUID
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat)
        return fmt::format("sample format {} is not PCM or float", f.tag);
    if (f.channels < 1 || f.channels > 2)
        return fmt::format("{} channels; clips are mono or stereo", f.channels);
    if (f.rate < 1000 || f.rate > 384000)
        return fmt::format("a rate of {} frames per second; 1000 to 384000 are playable", f.rate);
    const bool bitsOk = f.tag == kFormatFloat
                            ? f.bits == 32
                            : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk)
        return fmt::format("{}-bit {} samples are not supported", f.bits,
                           f.tag == kFormatFloat ? "float" : "PCM");
    // Once this matches, blockAlign is above zero and agrees with the sample size, which the frame
    // division and the decoding loop in FromWav rely on. Stereo at 24 bits gives 2 * 3 = 6 bytes.
    const size_t expected = static_cast<size_t>(f.channels) * static_cast<size_t>(f.bits / 8);
    if (f.blockAlign != expected)
        return fmt::format("a frame of {} bytes where {} channels of {} bits take {}", f.blockAlign,
                           f.channels, f.bits, expected);
    return "";
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string label,
                                              std::string& error) {
    auto fail = [&](size_t at, const std::string& why) {
        error = fmt::format("{}: byte {}: {}", label, at, why);
        return nullptr;
    };
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    // The length test comes first so that the comparisons do not read past the end of a short
    // buffer.
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return fail(0, n < 12 ? fmt::format("{} bytes is too short for a WAV file", n)
                              : "not a WAV file (it does not start with RIFF....WAVE)");

    // The RIFF size is often a little off in the wild; the chunk sizes are what must fit.
    Format f;
    bool haveFormat = false;
    size_t dataAt = 0, dataSize = 0;
    bool haveData = false;
    size_t at = 12;
    // The condition guarantees a whole chunk header at `at`, so the subtraction for `left` cannot
    // wrap. Fewer than 8 trailing bytes are ignored.
    while (at + 8 <= n) {
        const uint32_t size = U32(b + at + 4);
        const size_t left = n - at - 8;
        // Comparing with what is left, rather than adding the claimed size to the position, avoids
        // overflow. Past this check the whole body lies inside the buffer.
        if (size > left)
            return fail(at, fmt::format("the '{}' chunk claims {} bytes; only {} are left",
                                        FourCC(b + at), size, left));
        const uint8_t* body = b + at + 8;
        // The first chunk of each kind counts and later ones are skipped. Samples are decoded
        // after the walk, so 'data' may come before 'fmt '.
        if (!haveFormat && std::memcmp(b + at, "fmt ", 4) == 0) {
            if (std::string why = ReadFormat(body, size, f); !why.empty()) return fail(at, why);
            haveFormat = true;
        } else if (!haveData && std::memcmp(b + at, "data", 4) == 0) {
            dataAt = at;
            dataSize = size;
            haveData = true;
        }
        // A 5-byte chunk advances 8 + 5 + 1 = 14. If the last chunk lacks its padding byte, this
        // lands one past the end and the loop simply finishes.
        at += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) return fail(12, "there is no 'fmt ' chunk");
    if (!haveData) return fail(12, "there is no 'data' chunk");

    // Integer division drops a partial frame at the end: 10 bytes in 4-byte frames are 2 frames.
    const size_t srcFrames = dataSize / f.blockAlign;
    if (srcFrames == 0) return fail(dataAt, "the 'data' chunk holds no whole frame");
    const double seconds = static_cast<double>(srcFrames) / f.rate;
    // Checked before the sample buffers are allocated, so the limit also bounds their size.
    if (seconds > kMaxSeconds)
        return fail(dataAt, fmt::format("the sound lasts {:.0f} s; clips are at most {:.0f} s",
                                        seconds, kMaxSeconds));

    // Decode, then bring the frames to the mixer's rate by linear interpolation.
    const int ch = f.channels;
    const size_t sampleBytes = static_cast<size_t>(f.bits / 8);
    std::vector<float> src(srcFrames * static_cast<size_t>(ch));
    const uint8_t* data = b + dataAt + 8;
    for (size_t i = 0; i < src.size(); ++i) src[i] = DecodeSample(data + i * sampleBytes, f);

    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(label);
    clip->channels_ = ch;
    clip->sourceRate_ = static_cast<int>(f.rate);
    if (f.rate == static_cast<uint32_t>(kRate)) {
        clip->samples_ = std::move(src);
    } else {
        // One second at 44100 becomes 48000 frames. A single frame at 384000 would be 0.125 and
        // round to none, so the minimum of 1 keeps the clip from being empty.
        const size_t outFrames = std::max<size_t>(
            1, static_cast<size_t>(std::llround(static_cast<double>(srcFrames) * kRate / f.rate)));
        clip->samples_.resize(outFrames * static_cast<size_t>(ch));
        // Source frames per output frame: 2 for a 96000 file, 0.5 for a 24000 one.
        const double step = static_cast<double>(f.rate) / kRate;
        for (size_t o = 0; o < outFrames; ++o) {
            // Computed from the index instead of adding up steps, so rounding errors do not
            // accumulate over a long clip.
            const double pos = static_cast<double>(o) * step;
            const size_t i0 = std::min(static_cast<size_t>(pos), srcFrames - 1);
            // Past the last source frame there is no neighbour, so that frame is held. One frame
            // at 24000 makes two output frames, at positions 0 and 0.5, both equal to it.
            const size_t i1 = std::min(i0 + 1, srcFrames - 1);
            const float t = static_cast<float>(pos - static_cast<double>(i0));
            for (int c = 0; c < ch; ++c) {
                const float a = src[i0 * ch + c], z = src[i1 * ch + c];
                clip->samples_[o * ch + c] = a + (z - a) * t;
            }
        }
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels,
                                                  std::vector<float> samples) {
    if ((channels != 1 && channels != 2) || samples.size() < static_cast<size_t>(channels))
        return nullptr;
    // Cuts an incomplete last frame, so 5 stereo samples become 4. The size check above leaves at
    // least one frame.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->samples_ = std::move(samples);
    return clip;
}

namespace AudioClips {
namespace {

// The outcome of one read, kept for failures too: a null clip comes with its error text. `logged`
// belongs to LoadOrLog, so an error already returned by Load can still be logged once.
struct Entry {
    AudioClipRef clip;
    std::string error;
    bool logged = false;
};

struct Cache {
    std::string root;
    std::unordered_map<std::string, Entry> entries;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

// Reads and decodes one file; every failure names it.
Entry Read(const std::string& path) {
    Entry e;
    const std::string label = "content/" + path;
    // The path is checked as text before it is joined to the root; ResolvesInside below then
    // checks where the joined path really leads.
    if (std::string why = AssetDatabase::CheckPath(path); !why.empty()) {
        e.error = label + ": " + why;
        return e;
    }
    namespace fs = std::filesystem;
    const std::string full = ContentRoot() + "/" + path;
    std::error_code ec;
    // The error_code overload does not throw, so a query that fails is reported as a missing file.
    if (!fs::exists(full, ec)) {
        e.error = label + ": no such file";
        return e;
    }
    if (!ResolvesInside(ContentRoot(), full)) {
        e.error = label + ": leads out of the content folder (a symlink?)";
        return e;
    }
    std::string why;
    auto text = ReadFileLimited(full, kMaxFileBytes, &why);
    if (!text) {
        e.error = label + ": " + why;
        return e;
    }
    const std::vector<uint8_t> bytes(text->begin(), text->end());
    e.clip = AudioClip::FromWav(bytes, label, e.error);
    return e;
}

// References to unordered_map elements survive rehashing, so the result stays valid while other
// paths are added, but not after Clear or a change of root.
Entry& Find(std::string_view path) {
    Cache& c = TheCache();
    std::string key(path);
    auto it = c.entries.find(key);
    if (it == c.entries.end()) it = c.entries.emplace(key, Read(key)).first;
    return it->second;
}

}  // namespace

AudioClipRef Load(std::string_view path, std::string& error) {
    Entry& e = Find(path);
    // Assigned on success as well, which clears an old message left in the caller's string.
    error = e.error;
    return e.clip;
}

AudioClipRef LoadOrLog(std::string_view path) {
    Entry& e = Find(path);
    if (!e.clip && !e.logged) {
        e.logged = true;
        Log::Error("{}", e.error);
    }
    return e.clip;
}

void SetContentRoot(std::string root) {
    Cache& c = TheCache();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Compared after trailing slashes are trimmed, so "content/" and "content" count as the same
    // folder and the cache is kept.
    if (root == c.root) return;
    c.root = std::move(root);
    c.entries.clear();
}

const std::string& ContentRoot() {
    Cache& c = TheCache();
    // The default is looked up when first needed and stored; setting an empty root makes the next
    // call look it up again.
    if (c.root.empty()) c.root = AssetDatabase::DefaultContentRoot();
    return c.root;
}

// Clips still held elsewhere stay alive through their shared pointers. Remembered failures go too,
// so a repaired file can be loaded; the root is kept.
void Clear() {
    TheCache().entries.clear();
}

}  // namespace AudioClips
