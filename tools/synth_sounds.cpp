// brakka_synth: synthesises every sound of the game and writes it as 16-bit PCM WAV into a folder
// (content/audio by default). Deterministic: the same build writes the same bytes every run.
//
//   brakka_synth [--out DIR]
//
// Effects are mono at 22.05 kHz; the two music loops are stereo at 22.05 kHz and wrap every
// note tail and echo back onto their start, so they loop without a seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each recipe function fills a buffer with doubles at kRate from oscillators, filters and
// exponential envelopes, then calls Finish to set its loudness. The effects write straight into a
// mono Sound, while the two music functions add instruments into a Loop, run Echo over it and pass
// it through ToSound before Finish. Noise comes from an Rng seeded inside the recipe that needs it
// and handed down by reference, so the order of draws shapes the result but one recipe cannot
// disturb another. main runs the recipes from a table and gives each result to WriteWav.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// xorshift64*: our own generator, so the noise is the same on every standard library.
class Rng {
  public:
    // A zero state would stay zero through the shifts and xors, so seed 0 is replaced by 1.
    explicit Rng(uint64_t seed) : s_(seed ? seed : 1) {}
    double Uniform() {  // 0..1
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        // The shift by 11 keeps the top 53 bits, which a double holds exactly; dividing by 2^53
        // gives a value from 0 up to but not including 1.
        return static_cast<double>((s_ * 2685821657736338717ULL) >> 11) / 9007199254740992.0;
    }
    double Noise() { return Uniform() * 2 - 1; }  // -1..1

  private:
    uint64_t s_;
};

// Equal temperament around note 69 = 440 Hz: twelve steps double the frequency, so 57 gives 220 Hz
// and 81 gives 880 Hz.
double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}
double Seconds(size_t frame) {
    return static_cast<double>(frame) / kRate;
}
// Rounds to the nearest frame: 0.035 s is 771.75 frames and becomes 772. The argument must not be
// negative, because the result is unsigned.
size_t Frames(double seconds) {
    return static_cast<size_t>(std::llround(seconds * kRate));
}

// One-pole low pass; `cutoff` in Hz.
class LowPass {
  public:
    explicit LowPass(double cutoff) { Set(cutoff); }
    // The coefficient is the share of the remaining distance covered per sample: 6000 Hz gives
    // about 0.82, 120 Hz about 0.034. Only the coefficient changes, so the output carries on from
    // where it was.
    void Set(double cutoff) { a_ = 1 - std::exp(-kTwoPi * cutoff / kRate); }
    // The filter remembers its last output, so it must see the samples in order, and each voice
    // needs an instance of its own. Subtracting the result from the input leaves a high pass, as
    // Click and Shaker do.
    double operator()(double x) { return y_ += a_ * (x - y_); }

  private:
    double a_ = 0, y_ = 0;
};

// State-variable filter (trapezoidal), for swept band passes.
class BandPass {
  public:
    // Cutoff and q are taken per sample, so callers can sweep them without rebuilding the filter.
    // The band output is not normalised: its gain at the centre equals q, so a narrower band is
    // also a louder one there.
    double operator()(double x, double cutoff, double q) {
        // The tangent runs off to infinity at half the sample rate, so the cutoff is held to
        // 9922.5 Hz at most.
        const double g = std::tan(kPi * std::min(cutoff, kRate * 0.45) / kRate);
        const double k = 1 / q;
        const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        // The two integrator memories are moved on only after v1 and v2 have both been worked out
        // from their old values.
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return v1;
    }

  private:
    double ic1_ = 0, ic2_ = 0;
};

// A sound being built: mono or stereo samples at kRate.
struct Sound {
    int channels = 1;
    std::vector<double> s;  // interleaved
    // A frame is one sample per channel, so a stereo sound has half as many frames as entries in
    // s.
    size_t frames() const { return s.size() / static_cast<size_t>(channels); }
};

Sound Mono(double seconds) {
    Sound m;
    m.s.assign(Frames(seconds), 0.0);
    return m;
}

// Scales the sound so its loudest sample sits at `peak` and fades the last milliseconds of a
// one-shot to silence so it never ends on a step.
void Finish(Sound& snd, double peak, bool fadeTail) {
    double top = 0;
    for (double v : snd.s) top = std::max(top, std::abs(v));
    // An all-silent sound is left alone, which avoids dividing by zero.
    if (top > 0)
        for (double& v : snd.s) v *= peak / top;
    if (fadeTail) {
        // Capping the fade at the length keeps the backward index below from wrapping under zero
        // on very short sounds. The last frame has i = 0 and becomes exactly zero.
        const size_t n = snd.frames(), fade = std::min(n, Frames(0.01));
        for (size_t i = 0; i < fade; ++i)
            for (int c = 0; c < snd.channels; ++c)
                snd.s[(n - 1 - i) * snd.channels + c] *= static_cast<double>(i) / fade;
    }
}

// Builds the whole file in memory and writes it in one go. Returns false if the file could not be
// opened or the write failed.
bool WriteWav(const std::string& path, const Sound& snd) {
    std::vector<uint8_t> out;
    // Pushes the low 16 bits, low byte first, as WAV requires; shifting makes the result
    // independent of the byte order of the machine.
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(snd.s.size() * 2);
    const uint32_t ch = static_cast<uint32_t>(snd.channels);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, so it is the 44 header bytes minus 8,
    // plus the samples.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    // Length of the format block that follows, up to the next tag.
    u32(16);
    u16(1);  // PCM
    u16(ch);
    u32(kRate);
    // Bytes per second, 44100 for mono and 88200 for stereo; the next field is the bytes per
    // frame. Both must change together with the sample width.
    u32(kRate * ch * 2);
    u16(ch * 2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (double v : snd.s) {
        // Clamping first keeps the value inside 16 bits. Scaling by 32767 on both sides maps -1 to
        // -32767, so the wave stays symmetric.
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
        u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// ---------------------------------------------------------------------------------------------
// Effects (mono)

Sound Click() {
    Rng rng(11);
    Sound s = Mono(0.035);
    LowPass lp(6000);
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double tick = std::sin(kTwoPi * 1900 * t) * std::exp(-t / 0.004);
        const double n = rng.Noise();
        const double snap = (n - lp(n)) * std::exp(-t / 0.0012);  // high-passed noise edge
        s.s[i] = tick * 0.8 + snap * 0.6;
    }
    Finish(s, 0.6, true);
    return s;
}

// A locked card refusing a tap: two short low buzzes, the second a step lower.
Sound Locked() {
    Sound s = Mono(0.26);
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const bool second = t >= 0.13;
        // Time restarts for the second buzz, so it gets an attack and decay of its own.
        const double local = second ? t - 0.13 : t;
        const double f = second ? 233 : 277;
        const double tone = std::sin(kTwoPi * f * t) + 0.35 * std::sin(kTwoPi * 2 * f * t);
        // The comparison counts as 1 or 0 and silences the last 20 ms of the first slot, which
        // separates the buzzes. The attack starts from zero, which also hides the jump in the sine
        // when f changes at 0.13 s.
        const double env = std::min(1.0, local / 0.005) * std::exp(-local / 0.05) * (local < 0.11);
        // The envelope is applied after the tanh, so the buzz keeps the same distortion while it
        // dies away.
        s.s[i] = std::tanh(1.8 * tone) * env;
    }
    Finish(s, 0.5, true);
    return s;
}

// A falling sine: the body of every impact.
double Thump(double t, double from, double to, double sweep, double& phase) {
    const double f = to + (from - to) * std::exp(-t / sweep);
    phase += kTwoPi * f / kRate;
    return std::sin(phase);
}

Sound Punch() {
    Rng rng(21);
    Sound s = Mono(0.32);
    LowPass crackTone(3200);
    double phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double body = Thump(t, 190, 55, 0.03, phase) * std::exp(-t / 0.07);
        const double crack = crackTone(rng.Noise()) * std::exp(-t / 0.012);
        // The envelopes sit inside the tanh, so the loud start is squashed and thickened while the
        // quiet tail passes almost unchanged.
        s.s[i] = std::tanh(1.8 * (body + crack * 1.4));
    }
    Finish(s, 0.9, true);
    return s;
}

Sound Hit() {
    Rng rng(31);
    Sound s = Mono(0.36);
    BandPass slap;
    double phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double smack = slap(rng.Noise(), 1300, 1.2) * std::exp(-t / 0.035);
        const double body = Thump(t, 140, 70, 0.04, phase) * std::exp(-t / 0.09);
        s.s[i] = std::tanh(2.2 * (smack * 2.5 + body * 0.8));
    }
    Finish(s, 0.9, true);
    return s;
}

// Bits of stone and glass: short band-passed bursts at random times, thinning out as they go.
void Debris(Sound& s, Rng& rng, double from, double to, int count, double amp) {
    for (int k = 0; k < count; ++k) {
        const double u = rng.Uniform();
        // Squaring pulls the times forward: u = 0.5 lands a quarter of the way in. The same u
        // lowers the level, so late pieces are also quieter, down to 0.3 of the early ones.
        const double at = from + (to - from) * u * u;  // most pieces fall early
        const double centre = 500 + 2500 * rng.Uniform();
        const double level = amp * (0.4 + 0.6 * rng.Uniform()) * (1 - 0.7 * u);
        const double decay = 0.01 + 0.03 * rng.Uniform();
        BandPass bp;
        // After six decay times the burst is at about 0.25 percent of its level, so stopping there
        // makes no audible click.
        const size_t start = Frames(at), len = Frames(decay * 6);
        for (size_t i = 0; i < len && start + i < s.frames(); ++i) {
            const double t = Seconds(i);
            s.s[start + i] += bp(rng.Noise(), centre, 2.0) * level * std::exp(-t / decay);
        }
    }
}

Sound BuildingHit() {
    Rng rng(41);
    Sound s = Mono(0.95);
    LowPass crumble(1400);
    double phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double body = Thump(t, 110, 38, 0.05, phase) * std::exp(-t / 0.16);
        const double dust = crumble(rng.Noise()) * std::exp(-t / 0.25) * 0.5;
        s.s[i] = body + dust;
    }
    Debris(s, rng, 0.02, 0.8, 26, 0.5);
    // The clip needs a second pass because the debris can only be added once the bed is complete;
    // running it over the sum lets impact and debris squash each other.
    for (double& v : s.s) v = std::tanh(1.5 * v);
    Finish(s, 0.9, true);
    return s;
}

// The ape's roar: a throaty saw that swells, rises a few semitones and sinks, through two vocal
// formants that open as it gets louder, with breath noise and a slow tremble, driven into a
// soft clip.
Sound Roar() {
    Rng rng(61);
    const double len = 2.4;
    Sound s = Mono(len);
    BandPass low, mid, breath;
    LowPass rumble(120);
    double phase = 0, sub = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double u = t / len;
        const double swell = std::sin(kPi * std::min(1.0, u * 1.25)) * (u < 0.8 ? 1 : (1 - u) * 5);
        const double pitch = 72 + 38 * std::sin(kPi * u) + 6 * std::sin(kTwoPi * 5.5 * t);
        // Here phase counts cycles, not radians, so its fractional part is directly the position
        // within the saw. The sub oscillator advances at half the pitch, one octave lower.
        phase += pitch / kRate;
        sub += pitch * 0.5 / kRate;
        const double saw = 2 * (phase - std::floor(phase)) - 1;
        const double noise = rng.Noise();
        // The formant centres follow the loudness, from 380 to 640 Hz and from 1100 to 1600 Hz.
        const double throat =
            low(saw, 380 + 260 * swell, 3) + 0.7 * mid(saw, 1100 + 500 * swell, 4);
        const double air = breath(noise, 1600, 1.2) * 0.35;
        const double body = std::sin(kTwoPi * sub) * 0.5 + rumble(noise) * 0.8;
        s.s[i] = (throat + air + body) * swell;
    }
    for (double& v : s.s) v = std::tanh(2.2 * v);
    Finish(s, 0.9, true);
    return s;
}

Sound Collapse() {
    Rng rng(51);
    const double len = 3.2;
    Sound s = Mono(len);
    LowPass rumbleA(90), rumbleB(160);
    double brown = 0, phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        // The factor 0.995 lets old noise leak away; a plain running sum would wander ever further
        // from zero.
        brown = 0.995 * brown + 0.05 * rng.Noise();  // leaky integral: red noise
        // Two low passes in series cut the highs more steeply than one. The gain makes up for part
        // of the level they remove.
        const double rumble = rumbleB(rumbleA(brown)) * 3;
        // Swells in quickly, holds while the floors go, then settles.
        const double env = std::min(1.0, t / 0.12) * (t < 1.6 ? 1.0 : std::exp(-(t - 1.6) / 0.55));
        // The product of two slow sines swings between -1 and 1, so the level moves unevenly
        // within 0.5 to 1.
        const double wobble = 0.75 + 0.25 * std::sin(kTwoPi * 3.1 * t) * std::sin(kTwoPi * 0.7 * t);
        const double boom = Thump(t, 80, 30, 0.12, phase) * std::exp(-t / 0.35);
        s.s[i] = rumble * env * wobble + boom * 0.9;
    }
    Debris(s, rng, 0.05, 2.6, 90, 0.35);
    for (double& v : s.s) v = std::tanh(v);
    Finish(s, 0.92, true);
    return s;
}

Sound Footstep() {
    Rng rng(61);
    Sound s = Mono(0.45);
    LowPass grit(420);
    double phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double body = Thump(t, 75, 34, 0.05, phase) * std::exp(-t / 0.09);
        const double earth = grit(rng.Noise()) * std::exp(-t / 0.03) * 1.6;
        s.s[i] = std::tanh(2.0 * (body + earth));
    }
    Finish(s, 0.88, true);
    return s;
}

Sound Splash() {
    Rng rng(71);
    Sound s = Mono(0.95);
    BandPass water;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        // The band falls from 3200 Hz towards 600 Hz, so the splash starts bright and turns dull.
        const double centre = 600 + 2600 * std::exp(-t / 0.18);
        const double env = std::min(1.0, t / 0.008) * std::exp(-t / 0.22);
        s.s[i] = water(rng.Noise(), centre, 0.9) * env * 2.2;
    }
    // A few bubbles: short rising whistles.
    for (int k = 0; k < 7; ++k) {
        const double at = 0.08 + 0.6 * rng.Uniform();
        const double f0 = 380 + 500 * rng.Uniform();
        const double amp = 0.12 + 0.12 * rng.Uniform();
        double phase = 0;
        const size_t start = Frames(at), len = Frames(0.05);
        // Bubbles are mixed into the finished water noise; the second condition keeps them inside
        // the buffer.
        for (size_t i = 0; i < len && start + i < s.frames(); ++i) {
            const double t = Seconds(i);
            // The frequency climbs to 1.6 times f0 over the 50 ms.
            phase += kTwoPi * f0 * (1 + 12 * t) / kRate;
            // A half-sine window is zero at both ends, so a bubble can start anywhere without a
            // click.
            s.s[start + i] += std::sin(phase) * amp * std::sin(kPi * t / 0.05);
        }
    }
    Finish(s, 0.85, true);
    return s;
}

Sound Whoosh() {
    Rng rng(81);
    const double len = 0.6;
    Sound s = Mono(len);
    BandPass air;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double u = t / len;
        // The exponent brings the brightest moment forward to about 0.25 s, slightly ahead of the
        // loudest at 0.3 s. The centre runs from 350 up to 2150 Hz and back.
        const double centre = 350 + 1800 * std::sin(kPi * std::pow(u, 0.8));
        const double env = std::pow(std::sin(kPi * u), 2.0);
        s.s[i] = air(rng.Noise(), centre, 1.6) * env;
    }
    Finish(s, 0.8, true);
    return s;
}

// A band-limited square: odd harmonics below the Nyquist frequency.
double Square(double phase, double freq) {
    double v = 0;
    for (int k = 1; k * freq < kRate * 0.45; k += 2) v += std::sin(k * phase) / k;
    return v * 4 / kPi;
}

Sound Coin() {
    Sound s = Mono(0.5);
    double phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const bool second = t >= 0.07;
        const double f = second ? Midi(88) : Midi(83);  // E6 after B5
        // One phase runs through both notes, so the wave has no jump when the pitch changes at
        // 0.07 s.
        phase += kTwoPi * f / kRate;
        const double env = second ? std::exp(-(t - 0.07) / 0.13) : 1.0;
        s.s[i] = Square(phase, f) * env * std::min(1.0, t / 0.002);
    }
    Finish(s, 0.55, true);
    return s;
}

// A soft brass-like tone with vibrato for the jingles.
void Horn(Sound& s, double at, double dur, double note, double amp, double vibrato) {
    const double f = Midi(note);
    LowPass tone(2200);
    double phase = 0;
    // The extra 0.15 s holds the release after dur, three of its decay times.
    const size_t start = Frames(at), len = Frames(dur + 0.15);
    for (size_t i = 0; i < len && start + i < s.frames(); ++i) {
        const double t = Seconds(i);
        // The vibrato grows in over the first quarter second, so the attack stays in tune.
        const double vib = 1 + vibrato * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.25);
        phase += kTwoPi * f * vib / kRate;
        double v = 0;
        // Harmonics weigh 1, 0.4, 0.2 and so on. They are not limited by frequency: the highest
        // note used, 84, puts the seventh near 7326 Hz, still below half the sample rate. Much
        // higher notes would fold back.
        for (int k = 1; k <= 7; ++k) v += std::sin(k * phase) / (k * k * 0.5 + 0.5);
        const double env = std::min(1.0, t / 0.02) * (t < dur ? 1.0 : std::exp(-(t - dur) / 0.05));
        s.s[start + i] += tone(v) * env * amp;
    }
}

Sound Fail() {
    // Notes begin 0.3 s apart but sound for 0.41 s with their release, so each runs into the next.
    // The last would end at 1.6 s; the buffer cuts it at 1.5 s and Finish smooths that edge.
    Sound s = Mono(1.5);
    Horn(s, 0.00, 0.26, 67, 0.5, 0.004);  // G4
    Horn(s, 0.30, 0.26, 66, 0.5, 0.004);  // F#4
    Horn(s, 0.60, 0.26, 65, 0.5, 0.004);  // F4
    Horn(s, 0.90, 0.55, 64, 0.5, 0.02);   // E4, held and wobbling
    Finish(s, 0.8, true);
    return s;
}

// Plucked string (Karplus-Strong) from seeded noise.
std::vector<double> PluckTone(double note, double amp, double seconds, Rng& rng, double damping) {
    // The period is a whole number of samples, so the pitch is only approximate, more so for high
    // notes: note 72 wants 42.14 and gets 42. Two is the least that leaves a neighbour to average
    // with.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / Midi(note)));
    std::vector<double> line(period);
    for (double& v : line) v = rng.Noise();
    const size_t len = Frames(seconds), fadeLen = Frames(0.05);
    std::vector<double> out(len);
    size_t p = 0;
    for (size_t i = 0; i < len; ++i) {
        const size_t q = (p + 1) % period;
        const double v = line[p];
        // Damping below 1 sets how fast the string dies. The sample is read into v before being
        // overwritten, so the first period comes out as the raw noise.
        line[p] = damping * 0.5 * (line[p] + line[q]);
        p = q;
        // Fades the last 50 ms. Written as a sum, the test cannot wrap under zero when the tone is
        // shorter than the fade.
        const double fade = i + fadeLen > len ? static_cast<double>(len - i) / fadeLen : 1;
        out[i] = v * amp * fade;
    }
    return out;
}

Sound Win() {
    Rng rng(91);
    Sound s = Mono(1.8);
    const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int k = 0; k < 4; ++k) {
        // The strings share one generator, so each starts from different noise.
        const std::vector<double> tone = PluckTone(notes[k], 0.5, 1.0, rng, 0.996);
        const size_t start = Frames(0.11 * k);
        for (size_t i = 0; i < tone.size() && start + i < s.frames(); ++i)
            s.s[start + i] += tone[i];
    }
    // The closing chord, held.
    for (double n : {72.0, 76.0, 79.0, 84.0}) Horn(s, 0.46, 0.9, n, 0.22, 0.006);
    Finish(s, 0.85, true);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Music (stereo loops)

// A stereo loop: everything written past its end lands at its start.
struct Loop {
    size_t frames;
    std::vector<double> s;  // interleaved stereo
    explicit Loop(size_t n) : frames(n), s(n * 2, 0.0) {}
    // Frames past the end wrap by remainder, so a tail of any length is kept; the loop must not be
    // empty. Pan 0 gives both sides about 0.71, and -1 gives only the left. Outside -1 to 1 one
    // side would turn negative.
    void Add(size_t at, double v, double pan) {  // pan -1 (left) .. 1 (right), equal power
        const double a = (pan + 1) * kPi / 4;
        at %= frames;
        s[at * 2] += v * std::cos(a);
        s[at * 2 + 1] += v * std::sin(a);
    }
};

// Soft pad: two slightly detuned additive tones with a slow swell.
void Pad(Loop& m, Rng& rng, size_t start, double dur, double note, double amp, double pan) {
    const double f = Midi(note);
    // The two copies lie 0.8 percent apart and beat slowly against each other, about 1.8 times a
    // second at 220 Hz. They are also panned 0.24 to either side of the requested place, so pan
    // needs that much room.
    for (double detune : {-0.004, 0.004}) {
        double ph[8];
        // Random starting phases keep the partials from peaking together. All eight are drawn even
        // if fewer sound, so the draw count does not depend on the note.
        for (double& p : ph) p = rng.Uniform() * kTwoPi;
        const size_t len = Frames(dur + 1.0);
        for (size_t i = 0; i < len; ++i) {
            const double t = Seconds(i);
            double v = 0;
            for (int k = 1; k <= 8; ++k) {
                if (k * f > kRate * 0.45) break;
                v += std::sin(ph[k - 1] + kTwoPi * f * (1 + detune) * k * t) / std::pow(k, 1.6);
            }
            const double env =
                std::min(1.0, t / 0.45) * (t < dur ? 1.0 : std::exp(-(t - dur) / 0.3));
            m.Add(start + i, v * env * amp, pan + detune * 60);
        }
    }
}

void Bass(Loop& m, size_t start, double dur, double note, double amp) {
    const double f = Midi(note);
    // The 0.2 s tail covers five release times, down to under 1 percent.
    const size_t len = Frames(dur + 0.2);
    for (size_t i = 0; i < len; ++i) {
        const double t = Seconds(i);
        const double w = kTwoPi * f * t;
        const double v = std::sin(w) + 0.3 * std::sin(2 * w) + 0.08 * std::sin(3 * w);
        const double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.9) *
                           (t < dur ? 1.0 : std::exp(-(t - dur) / 0.04));
        m.Add(start + i, v * env * amp, 0);
    }
}

// FM bell for melodies.
void Bell(Loop& m, size_t start, double note, double amp, double pan) {
    const double f = Midi(note);
    const size_t len = Frames(2.4);
    for (size_t i = 0; i < len; ++i) {
        const double t = Seconds(i);
        // The modulation fades faster than the note, so the strike is bright and the ring ends
        // close to a plain sine. The modulator at twice the pitch keeps the overtones harmonic.
        const double index = 1.8 * std::exp(-t / 0.3);
        const double v = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 2 * f * t));
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.8);
        m.Add(start + i, v * env * amp, pan);
    }
}

void Shaker(Loop& m, Rng& rng, size_t start, double amp, double pan) {
    LowPass lp(5000);
    const size_t len = Frames(0.12);
    for (size_t i = 0; i < len; ++i) {
        const double t = Seconds(i);
        const double n = rng.Noise();
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.025);
        m.Add(start + i, (n - lp(n)) * env * amp, pan);
    }
}

void Kick(Loop& m, size_t start, double amp) {
    double phase = 0;
    const size_t len = Frames(0.4);
    for (size_t i = 0; i < len; ++i) {
        const double t = Seconds(i);
        m.Add(start + i, Thump(t, 110, 45, 0.03, phase) * std::exp(-t / 0.12) * amp, 0);
    }
}

// A ping-pong echo run twice over the loop, so the echoes of the end reach into the start.
void Echo(Loop& m, double delaySeconds, double feedback, double mix) {
    const size_t d = Frames(delaySeconds);
    std::vector<double> lineL(d, 0.0), lineR(d, 0.0);
    std::vector<double> wet(m.s.size(), 0.0);
    size_t p = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < m.frames; ++i) {
            const double inL = m.s[i * 2], inR = m.s[i * 2 + 1];
            // The slot is read before it is overwritten, which gives a delay of exactly d frames.
            // A sound on the left returns first on the right; with feedback 0.35 its echoes enter
            // at 0.5, 0.175 and 0.061.
            const double outL = lineL[p], outR = lineR[p];
            lineL[p] = inR * 0.5 + outR * feedback;  // crossed: the echo wanders side to side
            lineR[p] = inL * 0.5 + outL * feedback;
            p = (p + 1) % d;
            if (pass == 1) {
                wet[i * 2] = outL;
                wet[i * 2 + 1] = outR;
            }
        }
    for (size_t i = 0; i < m.s.size(); ++i) m.s[i] += wet[i] * mix;
}

// Takes the samples out of the loop instead of copying them, so nothing may be added to m
// afterwards.
Sound ToSound(Loop& m) {
    Sound s;
    s.channels = 2;
    s.s = std::move(m.s);
    return s;
}

// The position is in beats from the start of the loop and the pitch is a MIDI number.
struct Note {
    double beat, note, beats;
};

// The gameplay theme: A minor, 80 beats a minute, four bars (12 s): Am, F, C, G.
Sound GameplayMusic() {
    Rng rng(101);
    const double beat = 60.0 / 80;
    // Sixteen beats of 0.75 s make 264600 frames.
    Loop m(Frames(16 * beat));
    auto at = [&](double b) { return Frames(b * beat); };
    const double chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    const double roots[4] = {45, 41, 48, 43};
    for (int bar = 0; bar < 4; ++bar) {
        for (int k = 0; k < 3; ++k)
            Pad(m, rng, at(bar * 4), 4 * beat, chords[bar][k], 0.09, -0.5 + 0.5 * k);
        Bass(m, at(bar * 4), 1.8 * beat, roots[bar], 0.32);
        Bass(m, at(bar * 4 + 2), 1.5 * beat, roots[bar], 0.26);
        // A short note a fifth above the root leads into the next bar, or back into the first.
        Bass(m, at(bar * 4 + 3.5), 0.45 * beat, roots[bar] + 7, 0.16);
        Kick(m, at(bar * 4), 0.35);
        Kick(m, at(bar * 4 + 2), 0.22);
        for (int b = 0; b < 4; ++b) Shaker(m, rng, at(bar * 4 + b + 0.5), 0.07, 0.35);
    }
    const Note melody[] = {{0, 76, 1},  {1, 72, 0.5},  {1.5, 74, 0.5},  {2, 76, 1},  {3, 69, 1},
                           {4, 72, 1},  {5, 69, 0.5},  {5.5, 72, 0.5},  {6, 74, 2},  {8, 76, 1},
                           {9, 79, 1},  {10, 76, 0.5}, {10.5, 74, 0.5}, {11, 72, 1}, {12, 74, 1},
                           {13, 71, 1}, {14, 74, 2}};
    for (const Note& n : melody) Bell(m, at(n.beat), n.note, 0.16, 0.2);
    // The echo must follow all the instruments, or later ones would stay dry. Its delay is three
    // quarters of a beat, 0.5625 s.
    Echo(m, beat * 0.75, 0.35, 0.35);
    Sound s = ToSound(m);
    Finish(s, 0.7, false);
    return s;
}

// The menu theme: C major, 96 beats a minute, four bars (10 s): Cmaj7, Am7, Fmaj7, G6, with a
// plucked arpeggio over a quiet pad.
Sound MenuMusic() {
    Rng rng(111);
    const double beat = 60.0 / 96;
    Loop m(Frames(16 * beat));
    auto at = [&](double b) { return Frames(b * beat); };
    const double chords[4][4] = {
        {60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 64}};
    const double roots[4] = {48, 45, 41, 43};
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int bar = 0; bar < 4; ++bar) {
        for (int k = 0; k < 3; ++k)
            Pad(m, rng, at(bar * 4), 4 * beat, chords[bar][k] - 12, 0.06, -0.4 + 0.4 * k);
        Bass(m, at(bar * 4), 1.9 * beat, roots[bar], 0.3);
        Bass(m, at(bar * 4 + 2), 1.9 * beat, roots[bar], 0.22);
        for (int e = 0; e < 8; ++e) {
            const std::vector<double> tone =
                PluckTone(chords[bar][arp[e]] + 12, 0.11, 1.4, rng, 0.995);
            const size_t start = at(bar * 4 + e * 0.5);
            const double pan = e % 2 ? 0.35 : -0.35;  // the arpeggio steps from side to side
            for (size_t i = 0; i < tone.size(); ++i) m.Add(start + i, tone[i], pan);
        }
        Shaker(m, rng, at(bar * 4 + 1), 0.05, -0.3);
        Shaker(m, rng, at(bar * 4 + 3), 0.05, -0.3);
    }
    const Note melody[] = {{0, 79, 2}, {3, 76, 1},  {4, 76, 2},  {6, 72, 2},
                           {8, 77, 2}, {10, 76, 1}, {11, 74, 1}, {12, 74, 3}};
    for (const Note& n : melody) Bell(m, at(n.beat), n.note, 0.12, -0.15);
    Echo(m, beat * 0.5, 0.3, 0.3);
    Sound s = ToSound(m);
    Finish(s, 0.65, false);
    return s;
}

}  // namespace

// A gun of the tanks and warships: a sharp crack over a deep boom and a short rumble.
Sound Cannon() {
    Rng rng(111);
    Sound s = Mono(0.9);
    LowPass crackTone(2600), rumbleTone(180);
    double phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double boom = Thump(t, 120, 38, 0.08, phase) * std::exp(-t / 0.22);
        const double crack = crackTone(rng.Noise()) * std::exp(-t / 0.02);
        // Crack and rumble draw separate noise in turn, so swapping these two lines would change
        // the sound.
        const double rumble = rumbleTone(rng.Noise()) * std::exp(-t / 0.3) * 2.5;
        s.s[i] = std::tanh(2.0 * (boom + crack * 1.6 + rumble));
    }
    Finish(s, 0.9, true);
    return s;
}

// A vehicle blowing up: a long boom with debris rattling down.
Sound Explosion() {
    Rng rng(121);
    Sound s = Mono(1.8);
    LowPass rumbleA(120), rumbleB(260);
    double brown = 0, phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        brown = 0.99 * brown + 0.08 * rng.Noise();
        const double rumble = rumbleB(rumbleA(brown)) * 3 * std::exp(-t / 0.6);
        const double boom = Thump(t, 95, 28, 0.15, phase) * std::exp(-t / 0.4);
        s.s[i] = std::tanh(1.6 * (rumble + boom * 1.2));
    }
    // Here the debris comes after the soft clip, so its bursts stay undistorted on top of the
    // boom.
    Debris(s, rng, 0.1, 1.5, 60, 0.3);
    Finish(s, 0.92, true);
    return s;
}

// A jet passing over: a loop of filtered roar with a slow whine on top.
Sound JetEngine() {
    Rng rng(131);
    Sound s = Mono(2.0);
    LowPass roar(900);
    BandPass whine;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = Seconds(i);
        const double n = rng.Noise();
        // The sweep makes exactly one cycle in the 2 s, so the whine is back at its starting
        // centre when the loop repeats. A different length would need a matching rate.
        const double w = whine(n, 2400 + 150 * std::sin(kTwoPi * 0.5 * t), 6);
        s.s[i] = std::tanh(roar(n) * 1.4 + w * 0.6);
    }
    // No fade, because the roar has to keep its level across the repeat.
    Finish(s, 0.6, false);
    return s;
}

// Exits with 2 for bad arguments, including --out without a folder, and with 1 when the folder or
// a file cannot be written.
int main(int argc, char** argv) {
    std::string out = "content/audio";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: brakka_synth [--out DIR]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // A folder that already exists is not an error, so the error code is tested and not the return
    // value, which is false in that case.
    if (ec) {
        std::fprintf(stderr, "brakka_synth: %s: cannot create the folder: %s\n", out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    struct Job {
        const char* file;
        std::function<Sound()> make;
    };
    // The order here only affects the listing: each recipe seeds its own generator, so entries can
    // be added or moved without changing the other files.
    const Job jobs[] = {
        {"click.wav", Click},
        {"locked.wav", Locked},
        {"music.wav", GameplayMusic},
        {"menu_music.wav", MenuMusic},
        {"punch.wav", Punch},
        {"hit.wav", Hit},
        {"building_hit.wav", BuildingHit},
        {"collapse.wav", Collapse},
        {"footstep.wav", Footstep},
        {"splash.wav", Splash},
        {"whoosh.wav", Whoosh},
        {"coin.wav", Coin},
        {"fail.wav", Fail},
        {"win.wav", Win},
        {"roar.wav", Roar},
        {"cannon.wav", Cannon},
        {"explosion.wav", Explosion},
        {"jet.wav", JetEngine},
    };
    size_t total = 0;
    for (const Job& j : jobs) {
        const Sound s = j.make();
        const std::string path = out + "/" + j.file;
        // The first failure ends the run; files written before it stay in place.
        if (!WriteWav(path, s)) {
            std::fprintf(stderr, "brakka_synth: %s: cannot write the file\n", path.c_str());
            return 1;
        }
        // Repeats the layout from WriteWav, a 44-byte header and two bytes per sample, and must
        // change along with it.
        const size_t bytes = 44 + s.s.size() * 2;
        total += bytes;
        std::printf("%-18s %6.2f s  %s  %7zu bytes\n", j.file, Seconds(s.frames()),
                    s.channels == 2 ? "stereo" : "mono  ", bytes);
    }
    std::printf("%zu bytes in %s\n", total, out.c_str());
    return 0;
}
