/*
 * Describes sounds as lists of voices, mixes them into mono samples and writes them out as WAV
 * files. WriteGameSounds drives it: effects come from a fixed table and songs from RenderSong,
 * which turns a theme into voices, and both go through Render, where AddVoice sums each voice and
 * Normalise sets the level. Nothing is shared between calls. Noise and melodies come from
 * generators seeded by voice position or theme number, so the same input gives the same samples.
 */
#include "tools/soundmaker/GameSounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <stdexcept>

#include "content/ContentNames.h"
#include "tools/soundmaker/SoundMaker.h"

namespace SoundMaker {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int Rate = 22050;

// Note 69 is 440 Hz and twelve semitones double the frequency, so note 81 gives 880 Hz and note 57
// gives 220 Hz. Fractions of a note work too.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A small deterministic noise source.
struct Noise {
    uint32_t State = 0x12345678u;
    double Next() {
        // Unsigned arithmetic wraps at 32 bits, and the sequence relies on that.
        State = State * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat soonest in this kind of generator, and maps the
        // remaining 24 to the range from -1 up to, but not including, 1.
        return (State >> 8) / double(1 << 24) * 2 - 1;
    }
};

// Adds one voice on top of what out already holds, so voices may overlap and come in any order.
// The buffer only grows, with silence, when a voice ends later than those before it.
void AddVoice(std::vector<float>& out, const Voice& v, int rate, uint32_t seed) {
    const long start = std::lround(v.Start * rate), length = std::lround(v.Length * rate);
    if (start + length > long(out.size())) out.resize(size_t(start + length), 0.0f);
    // The multiplication wraps and spreads neighbouring seeds far apart, so consecutive voices do
    // not start from nearly equal states.
    Noise noise{seed * 2654435761u + 1};
    double phase = 0, low = 0;
    for (long i = 0; i < length; ++i) {
        const double t = double(i) / rate, u = double(i) / std::max(1L, length);
        // Equal times give equal frequency ratios: a sweep from 150 to 45 Hz passes about 82 Hz
        // halfway, not 97.5. From and To must both be above zero, also for noise.
        const double f = v.From * std::pow(v.To / v.From, u);
        // The phase is summed step by step because the frequency changes; computing it as f times
        // t would bend the sweep. It is kept in 0 to 1, which the shapes below read as the
        // position within one cycle.
        phase += f / rate;
        phase -= std::floor(phase);
        double s = 0;
        switch (v.Shape) {
        case Wave::Sine: s = std::sin(2 * Pi * phase); break;
        case Wave::Square: s = phase < 0.5 ? 0.6 : -0.6; break;
        case Wave::Saw: s = (2 * phase - 1) * 0.7; break;
        // Runs from -1 at phase 0 up to 1 at 0.5 and back down.
        case Wave::Triangle: s = 1 - 4 * std::abs(phase - 0.5); break;
        case Wave::Noise: {
            // Low-passed noise; the sweep moves the cut-off.
            const double k = 1 - std::exp(-2 * Pi * f / rate);
            // Moves a share k of the way to each new noise value. At 22050 Hz a cut-off of 5000 Hz
            // gives k of about 0.76, and 200 Hz about 0.06, which is much duller.
            low += (noise.Next() - low) * k;
            s = low * 1.6;
            break;
        }
        }
        // A linear rise; an attack of zero starts at full level and avoids the division.
        const double attack = v.Attack > 0 ? std::min(1.0, t / v.Attack) : 1.0;
        // Falls linearly over the last 4 ms, about 88 samples at 22050 Hz.
        const double release = std::min(1.0, (length - i) / (0.004 * rate));  // no click at the end
        // The fade counts from the end of the attack. A Decay of 14 halves the level about every
        // 0.05 s.
        const double env = attack * std::exp(-v.Decay * std::max(0.0, t - v.Attack)) * release;
        out[size_t(start + i)] += float(s * env * v.Volume);
    }
}

// Scales the loudest sample to peak, up as well as down, so the volumes of voices matter only
// relative to each other within one sound. Empty or silent input returns early, before the
// division by zero.
void Normalise(std::vector<float>& samples, double peak) {
    float top = 0;
    for (float s : samples) top = std::max(top, std::abs(s));
    if (top <= 0) return;
    const float k = float(peak / top);
    for (float& s : samples) s *= k;
}

Voice Tone(Wave w, double note, double start, double length, double volume, double decay = 6) {
    return {w, Midi(note), Midi(note), start, length, 0.005, volume, decay};
}

std::vector<Voice> Arpeggio(Wave w, std::vector<double> notes, double step, double volume, double decay = 10) {
    std::vector<Voice> v;
    // Each note lasts two and a half steps and so rings into the next two. Four notes at a step of
    // 0.05 s end at 0.275 s.
    for (size_t i = 0; i < notes.size(); ++i) v.push_back(Tone(w, notes[i], i * step, step * 2.5, volume, decay));
    return v;
}

struct Theme {
    double Tempo;            // beats per minute
    int Root;                // MIDI note of the key
    std::vector<int> Scale;  // semitones above the root
    std::vector<int> Chords; // scale degrees, one per bar of the loop
    Wave Lead;
    double Swing;
};

// Any number without a case gets the title's theme. RenderSong reads Chords at 0 to 3, so each
// theme needs four, and it treats seven degrees as an octave, so each scale needs seven steps.
Theme ThemeOf(int theme) {
    const std::vector<int> major{0, 2, 4, 5, 7, 9, 11}, minor{0, 2, 3, 5, 7, 8, 10};
    switch (theme) {
    case 1: return {128, 60, major, {0, 5, 3, 4}, Wave::Square, 0.0};
    case 2: return {112, 57, minor, {0, 5, 6, 4}, Wave::Triangle, 0.12};
    case 3: return {100, 62, major, {0, 3, 5, 4}, Wave::Sine, 0.0};
    case 4: return {138, 52, minor, {0, 6, 5, 4}, Wave::Saw, 0.0};
    case 5: return {120, 65, major, {0, 3, 4, 0}, Wave::Triangle, 0.1};
    default: return {118, 60, major, {0, 4, 5, 3}, Wave::Square, 0.08};
    }
}

int Degree(const Theme& th, int degree) {
    const int n = int(th.Scale.size());
    // Rounds down for negative degrees too, which keeps the scale index in range. With seven
    // steps, degree -3 gives octave -1 and index 4, five semitones below the root; plain division
    // would give octave 0 and index -3.
    const int octave = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    return th.Root + 12 * octave + th.Scale[size_t(degree - octave * n)];
}

}  // namespace

std::vector<float> Render(const std::vector<Voice>& voices, int rate) {
    std::vector<float> out;
    uint32_t seed = 1;
    // A seed of its own for each voice keeps two noise voices in one sound from being copies.
    // Reordering the voices therefore changes their noise.
    for (const Voice& v : voices) AddVoice(out, v, rate, seed++);
    Normalise(out, 0.85);
    return out;
}

std::vector<float> RenderSong(int theme, int rate) {
    const Theme th = ThemeOf(theme);
    const double beat = 60.0 / th.Tempo, eighth = beat / 2;
    const int bars = 16;
    std::vector<Voice> v;
    Noise random{uint32_t(theme * 7919 + 17)};
    // Each call advances the generator that also drives the melody steps, so adding, removing or
    // moving a call changes every later note of the song.
    auto chance = [&](double p) { return (random.Next() + 1) / 2 < p; };
    // Two phrases of two bars, eight eighths a bar: scale degrees, or a rest below -50.
    auto phrase = [&](int chordA, int chordB) {
        std::vector<int> notes;
        int d = chordA + 7;
        for (int i = 0; i < 16; ++i) {
            const int chord = i < 8 ? chordA : chordB;
            // Each half bar starts afresh on the chord's root or third, an octave up. Between
            // these points the line walks by at most two degrees either way.
            if (i % 4 == 0) d = chord + 7 + (chance(0.5) ? 2 : 0);
            else d += int(std::lround(random.Next() * 2));
            d = std::clamp(d, 3, 14);
            // Rests fall only on off-beat eighths. d keeps its value through a rest, so the walk
            // goes on from the note left out.
            notes.push_back(i % 2 == 1 && chance(0.3) ? -100 : d);
        }
        return notes;
    };
    // a is made first and b continues from the same generator, so swapping them would change both
    // melodies.
    const std::vector<int> a = phrase(th.Chords[0], th.Chords[1]), b = phrase(th.Chords[2], th.Chords[3]);
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        const int chord = th.Chords[size_t(bar % 4)];
        // Every two bars take one phrase, in the order a, a, b, a, played twice; b falls on bars
        // 4, 5, 12 and 13, counted from 0.
        const std::vector<int>& melody = (bar / 2) % 4 == 2 ? b : a;
        // Seven degrees are one octave. It applies to bars 10, 11, 14 and 15.
        const int lift = bar >= 8 && (bar / 2) % 2 == 1 ? 7 : 0;
        // Lead.
        for (int i = 0; i < 8; ++i) {
            const int d = melody[size_t((bar % 2) * 8 + i)];
            // Besides the rests, the first two bars skip the off-beat eighths for a thinner
            // opening.
            if (d < -50 || (bar < 2 && i % 2 == 1)) continue;
            const double swing = i % 2 == 1 ? th.Swing * eighth : 0;
            v.push_back(Tone(th.Lead, Degree(th, d + lift) , t0 + i * eighth + swing, eighth * 1.6, 0.22, 5));
        }
        // Pad: the chord, held through the bar.
        for (int k : {0, 2, 4})
            v.push_back({Wave::Sine, Midi(Degree(th, chord + k)), Midi(Degree(th, chord + k)), t0, 4 * beat, 0.08, 0.07, 0.6});
        // Bass.
        for (int i = 0; i < 4; ++i) {
            // Alternates the chord's root with the note four degrees above it, an octave under the
            // chord. In theme 1 the first bar gives notes 48 and 55, which the next line lowers to
            // 36 and 43; theme 3 skips that lowering.
            const int d = chord + (i % 2 == 1 ? 4 : 0) - 7;
            v.push_back(Tone(Wave::Triangle, Degree(th, d) - 12 + 12 * (theme == 3 ? 1 : 0), t0 + i * beat, beat * 0.9, 0.35, 4));
        }
        // Drums (none in the first bar of the title).
        if (theme == 0 && bar == 0) continue;
        for (int i = 0; i < 4; ++i) {
            const double t = t0 + i * beat;
            if (i % 2 == 0) v.push_back({Wave::Sine, 150, 45, t, 0.18, 0.002, 0.55, 14});
            else v.push_back({Wave::Noise, 5000, 2500, t, 0.16, 0.002, 0.3, 22});
        }
        for (int i = 0; i < 8; ++i) v.push_back({Wave::Noise, 9000, 9000, t0 + i * eighth, 0.04, 0.001, 0.09, 60});
    }
    std::vector<float> out = Render(v, rate);
    // Late notes ring past the last bar, so the samples are cut to whole bars. At 120 beats a
    // minute the 64 beats make 32 s, or 705600 samples at 22050 Hz.
    out.resize(size_t(std::lround(bars * 4 * beat * rate)), 0.0f);
    return out;
}

std::vector<Effect> GameEffects() {
    namespace N = ZellCore::ContentNames;
    using W = Wave;
    // The braces fill Voice in order: shape, from and to in Hz, start, length, attack, volume,
    // decay. All but the shape are doubles, so reordering those fields would change the sounds
    // without a compile error.
    std::vector<Effect> e = {
        {N::SoundCrash, {{W::Noise, 3000, 200, 0, 0.6, 0.002, 0.9, 5}, {W::Sine, 120, 35, 0, 0.5, 0.002, 0.8, 6}}},
        {N::SoundFall, {{W::Noise, 1800, 300, 0, 0.9, 0.01, 0.7, 3}, {W::Sine, 700, 180, 0, 0.5, 0.01, 0.4, 5},
                        {W::Sine, 500, 150, 0.2, 0.4, 0.01, 0.3, 6}}},
        {N::SoundClick, {{W::Sine, 1760, 1500, 0, 0.05, 0.001, 0.8, 50}}},
        {N::SoundMenu, {{W::Triangle, 660, 660, 0, 0.07, 0.002, 0.6, 30}, {W::Triangle, 880, 880, 0.06, 0.1, 0.002, 0.6, 25}}},
        {N::SoundBack, {{W::Triangle, 880, 880, 0, 0.07, 0.002, 0.6, 30}, {W::Triangle, 587, 587, 0.06, 0.1, 0.002, 0.6, 25}}},
        {N::SoundCoin, {Tone(W::Square, 83, 0, 0.07, 0.4, 10), Tone(W::Square, 88, 0.06, 0.25, 0.4, 9)}},
        {N::SoundGem, Arpeggio(W::Sine, {91, 96, 100, 103}, 0.05, 0.5, 9)},
        {N::SoundFuel, {{W::Triangle, 300, 900, 0, 0.25, 0.005, 0.6, 4}, {W::Sine, 600, 1800, 0, 0.25, 0.005, 0.25, 4}}},
        {N::SoundPower, {{W::Saw, 200, 1200, 0, 0.45, 0.005, 0.5, 3}, {W::Sine, 400, 2400, 0, 0.45, 0.005, 0.3, 3}}},
        {N::SoundStar, Arpeggio(W::Sine, {84, 88, 91, 96}, 0.06, 0.55, 8)},
        {N::SoundBoost, {{W::Noise, 600, 6000, 0, 0.45, 0.02, 0.5, 3}, {W::Saw, 200, 800, 0, 0.4, 0.01, 0.4, 4}}},
        {N::SoundForceField, {{W::Sine, 300, 520, 0, 0.6, 0.05, 0.6, 2}, {W::Sine, 305, 530, 0, 0.6, 0.05, 0.4, 2}}},
        {N::SoundSmash, {{W::Noise, 4000, 500, 0, 0.4, 0.001, 0.9, 7}, {W::Square, 180, 60, 0, 0.3, 0.001, 0.5, 8}}},
        {N::SoundBump, {{W::Sine, 220, 90, 0, 0.22, 0.002, 0.9, 10}, {W::Triangle, 440, 180, 0, 0.15, 0.002, 0.4, 14}}},
        {N::SoundVent, {{W::Noise, 1200, 2500, 0, 0.6, 0.08, 0.6, 3}}},
        {N::SoundSwing, {{W::Triangle, 420, 240, 0, 0.25, 0.01, 0.6, 8}}},
        {N::SoundThrust, {{W::Noise, 900, 1500, 0, 0.3, 0.02, 0.6, 6}}},
        {N::SoundCarrierArrive, {{W::Saw, 70, 150, 0, 1.6, 0.3, 0.4, 0.8}, {W::Noise, 500, 1200, 0, 1.6, 0.3, 0.3, 0.8}}},
        {N::SoundCarrierHover, {{W::Square, 110, 118, 0, 1.0, 0.05, 0.3, 1.5}, {W::Noise, 700, 700, 0, 1.0, 0.05, 0.2, 1.5}}},
        {N::SoundCarrierHoverEnd, {{W::Saw, 160, 60, 0, 0.8, 0.02, 0.4, 2}}},
        {N::SoundTime, {Tone(W::Triangle, 72, 0, 0.2, 0.5, 6), Tone(W::Triangle, 79, 0.08, 0.3, 0.5, 5)}},
        {N::SoundFinish, {Tone(W::Saw, 60, 0, 0.3, 0.3, 3), Tone(W::Saw, 64, 0, 0.3, 0.25, 3), Tone(W::Saw, 67, 0, 0.3, 0.25, 3),
                           Tone(W::Saw, 65, 0.3, 0.3, 0.3, 3), Tone(W::Saw, 69, 0.3, 0.3, 0.25, 3), Tone(W::Saw, 72, 0.3, 0.3, 0.25, 3),
                           Tone(W::Saw, 67, 0.6, 0.3, 0.3, 3), Tone(W::Saw, 71, 0.6, 0.3, 0.25, 3), Tone(W::Saw, 74, 0.6, 0.3, 0.25, 3),
                           Tone(W::Saw, 72, 0.9, 0.8, 0.3, 2), Tone(W::Saw, 76, 0.9, 0.8, 0.25, 2), Tone(W::Saw, 79, 0.9, 0.8, 0.25, 2)}},
        {N::SoundBuy, {Tone(W::Square, 83, 0, 0.07, 0.4, 10), Tone(W::Square, 88, 0.06, 0.1, 0.4, 9), Tone(W::Square, 95, 0.12, 0.25, 0.4, 8)}},
        {N::SoundEquip, {{W::Square, 440, 880, 0, 0.15, 0.002, 0.5, 10}}},
        {N::SoundRefuse, {Tone(W::Square, 43, 0, 0.12, 0.5, 4), Tone(W::Square, 43, 0.16, 0.16, 0.5, 4)}},
        {N::SoundUnlock, Arpeggio(W::Triangle, {67, 71, 74, 79, 83}, 0.07, 0.5, 6)},
        {N::SoundCountdown, {Tone(W::Sine, 81, 0, 0.18, 0.6, 10)}},
        {N::SoundWin, Arpeggio(W::Square, {72, 76, 79, 84, 79, 84, 88}, 0.11, 0.4, 4)},
        {N::SoundLose, Arpeggio(W::Square, {69, 67, 65, 60}, 0.18, 0.4, 3)},
        {N::SoundToast, Arpeggio(W::Sine, {84, 88, 96}, 0.07, 0.45, 7)},
    };
    // Each item sounds four semitones above the last (79, 83, 87), with a quieter voice an octave
    // higher.
    for (int i = 0; i < 3; ++i)
        e.push_back({N::SoundItemPrefix + std::to_string(i), {Tone(W::Sine, 79 + 4 * i, 0, 0.3, 0.6, 6), Tone(W::Sine, 91 + 4 * i, 0, 0.3, 0.2, 8)}});
    return e;
}

void WriteWav(const std::string& path, const std::vector<float>& samples, int rate, bool adpcm) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | (adpcm ? SF_FORMAT_IMA_ADPCM : SF_FORMAT_PCM_16);
    WriteWhole(path, info, [&](SNDFILE* file) {
        // With one channel a frame is one sample, so the count written must equal the vector's
        // size; less is reported as a failed write.
        return sf_writef_float(file, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    });
}

void WriteGameSounds(const std::string& folder) {
    namespace N = ZellCore::ContentNames;
    const std::filesystem::path sfx = std::filesystem::path(folder) / "Sfx", music = std::filesystem::path(folder) / "Music";
    std::filesystem::create_directories(sfx);
    std::filesystem::create_directories(music);
    // Each file is written separately and a failure throws, so files finished before it stay in
    // place.
    for (const Effect& effect : GameEffects()) WriteWav((sfx / (effect.Name + ".wav")).string(), Render(effect.Voices, Rate), Rate, false);
    WriteWav((music / (std::string(N::SongTitle) + ".wav")).string(), RenderSong(0, Rate), Rate, true);
    // Worlds share their numbers with ThemeOf, where 5 is the shop: a fifth world would need the
    // shop's theme moved.
    for (int world = 1; world <= N::WorldCount; ++world)
        WriteWav((music / (N::SongWorldPrefix + std::to_string(world) + ".wav")).string(), RenderSong(world, Rate), Rate, true);
    WriteWav((music / (std::string(N::SongShop) + ".wav")).string(), RenderSong(5, Rate), Rate, true);
}

}  // namespace SoundMaker
