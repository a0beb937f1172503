// Mixing: linear interpolation at the voice's pitch, per channel gains, the listener volume and a
// hard clip at full scale.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/audio_listener.h"

// Keeps a fixed array of voices that the game thread edits and Mix or Advance plays, all under one
// mutex. A voice is live while its id is non-zero and finished is false. Stopping only marks it
// finished; the slot and its clip are given up later, by Reap or when Start reuses the slot. Start
// takes the first free or finished slot, else evicts the non-looping voice with the lowest id,
// which is the oldest because ids only grow.
Mixer::VoiceId Mixer::Start(AudioClipRef clip, uint64_t owner, float scale, bool main,
                            const Params& p) {
    if (!clip || clip->frames() == 0) return 0;
    AudioClipRef released;  // a reused slot's old clip goes after the lock is let go
    std::lock_guard lock(mutex_);
    Voice* slot = nullptr;
    for (Voice& v : voices_)
        if (v.id == 0 || v.finished) {
            slot = &v;
            break;
        }
    if (!slot) {
        // Every slot sounds: the oldest voice that ends by itself gives way.
        for (Voice& v : voices_)
            if (!v.params.loop && (!slot || v.id < slot->id)) slot = &v;
        // Only looping voices are left and those are not evicted, so the new sound is dropped.
        if (!slot) return 0;
    }
    // Taken out before the reset below, which would otherwise drop the old clip while the mutex is
    // held.
    released = std::move(slot->clip);
    *slot = Voice{};
    slot->clip = std::move(clip);
    slot->id = nextId_++;
    slot->owner = owner;
    slot->scale = scale;
    slot->params = p;
    // Voices that are not main play once even when `p` asks for a loop.
    slot->params.loop = main && p.loop;
    slot->main = main;
    return slot->id;
}

void Mixer::StopOwner(uint64_t owner) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id && v.owner == owner) v.finished = true;
}

// Free slots carry id 0, so without the early return a stop of voice 0 would mark them all
// finished.
void Mixer::StopVoice(VoiceId id) {
    if (id == 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == id) v.finished = true;
}

// Reaches only voices that exist now; one started later for the same owner begins unpaused.
void Mixer::PauseOwner(uint64_t owner, bool paused) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id && v.owner == owner) v.paused = paused;
}

void Mixer::SetOwnerParams(uint64_t owner, const Params& p) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id && v.owner == owner && !v.finished) {
            // Worked out per voice, because copying `p` whole would make one-shots loop too.
            const bool loop = v.main && p.loop;
            v.params = p;
            v.params.loop = loop;
        }
}

bool Mixer::VoicePlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.id == id) return id != 0 && !v.finished && !v.paused;
    return false;
}

bool Mixer::OwnerPlaying(uint64_t owner) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.id && v.owner == owner && !v.finished && !v.paused) return true;
    return false;
}

bool Mixer::OwnerHasVoices(uint64_t owner) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.id && v.owner == owner && !v.finished) return true;
    return false;
}

// Measures clip time, not time since the start: at pitch 2, one second of output reads as 2.
double Mixer::VoiceTime(VoiceId id) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (id != 0 && v.id == id && !v.finished) return v.position / kRate;
    return 0;
}

int Mixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_) n += v.id && !v.finished;
    return n;
}

// Clips move into an array that outlives the lock's scope, so they are released after the mutex is
// free and the mixing thread does not wait for it.
void Mixer::Reap() {
    std::array<AudioClipRef, kMaxVoices> released;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].id && voices_[i].finished) {
                released[i] = std::move(voices_[i].clip);
                voices_[i] = Voice{};
            }
    }
}

// For a 100-frame clip at position 95, 10 frames at pitch 1 give 105: a loop wraps to 5, otherwise
// the result is true and the caller marks the voice finished.
bool Mixer::Step(Voice& v, double frames) {
    const double n = static_cast<double>(v.clip->frames());
    v.position += frames * v.params.pitch;
    if (v.position < n) return false;
    if (v.params.loop) {
        v.position = std::fmod(v.position, n);
        return false;
    }
    return true;
}

void Mixer::Advance(int frames) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id && !v.finished && !v.paused && Step(v, frames)) v.finished = true;
}

void Mixer::Mix(float* out, int frames) {
    // Voices add into the buffer, so it has to start at zero.
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    const float master = AudioListener::volume();
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.id || v.finished || v.paused) continue;
        const float gl = v.params.left * v.scale * master;
        const float gr = v.params.right * v.scale * master;
        if (gl == 0 && gr == 0) {
            // Silent voices (muted, sound off) keep time all the same.
            v.finished = Step(v, frames);
            continue;
        }
        const AudioClip& c = *v.clip;
        const float* d = c.data();
        const size_t n = c.frames();
        const bool stereo = c.channels() == 2;
        const double pitch = v.params.pitch;
        for (int i = 0; i < frames; ++i) {
            // Start refuses empty clips, so n is at least 1 and n - 1 cannot wrap around.
            const size_t i0 = std::min(static_cast<size_t>(v.position), n - 1);
            size_t i1 = i0 + 1;
            if (i1 >= n) i1 = v.params.loop ? 0 : n - 1;  // a loop's last frame leads to its first
            // Position 10.25 gives i0 = 10 and t = 0.25: three quarters of frame 10 plus one
            // quarter of frame 11.
            const float t = static_cast<float>(v.position - static_cast<double>(i0));
            float l, r;
            if (stereo) {
                l = d[2 * i0] + (d[2 * i1] - d[2 * i0]) * t;
                r = d[2 * i0 + 1] + (d[2 * i1 + 1] - d[2 * i0 + 1]) * t;
            } else {
                l = r = d[i0] + (d[i1] - d[i0]) * t;
            }
            out[2 * i] += l * gl;
            out[2 * i + 1] += r * gr;
            v.position += pitch;
            if (v.position >= static_cast<double>(n)) {
                if (!v.params.loop) {
                    v.finished = true;
                    break;
                }
                // A remainder, not one subtraction, since a high pitch can pass a short clip
                // several times: n = 3 and position 7 gives 1.
                v.position = std::fmod(v.position, static_cast<double>(n));
            }
        }
    }
    // Clipped after all voices are summed: 0.7 + 0.6 becomes 1, not 1.3.
    for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
