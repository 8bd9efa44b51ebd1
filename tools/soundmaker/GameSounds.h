#pragma once
// The game's sound effects and songs, synthesised: every effect from a few shaped voices, every song
// from a seeded melody over a chord loop with bass and drums. Effects are 16-bit WAV, songs IMA ADPCM
// WAV (a quarter of the size), both mono at 22050 Hz, so no file comes near 1 MB.
#include <string>
#include <vector>

namespace SoundMaker {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
    Wave Shape = Wave::Sine;
    double From = 440, To = 440;  // Hz, swept exponentially over the voice
    double Start = 0, Length = 0.1;  // seconds
    double Attack = 0.005, Volume = 0.5;
    double Decay = 8;  // exponential fade per second after the attack
};

struct Effect {
    std::string Name;
    std::vector<Voice> Voices;
};

// Every effect the game plays by name.
std::vector<Effect> GameEffects();

// Mixes voices into samples at the rate; peaks are kept below full scale.
std::vector<float> Render(const std::vector<Voice>& voices, int rate);

// The song of a theme: 0 the title, 1 .. 4 the worlds, 5 the shop.
std::vector<float> RenderSong(int theme, int rate);

// Writes mono samples; adpcm picks IMA ADPCM over 16-bit PCM.
void WriteWav(const std::string& path, const std::vector<float>& samples, int rate, bool adpcm);

// Writes every effect into folder/Sfx and every song into folder/Music.
void WriteGameSounds(const std::string& folder);

}  // namespace SoundMaker
