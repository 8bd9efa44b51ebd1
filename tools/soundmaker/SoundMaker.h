#pragma once
// Writes small synthetic sound files: sine notes one after another, each fading out.
#include <sndfile.h>

#include <functional>
#include <string>
#include <vector>

namespace SoundMaker {

struct Note {
    double Frequency;  // Hz; 0 is a rest
    double Seconds;
};

struct Options {
    int SampleRate = 22050;
    int Channels = 1;
    double Amplitude = 0.5;
    double Decay = 0.0;  // exponential fade per second within each note
};

// The container and encoding follow the extension: .wav, .aiff, .caf (16-bit PCM) or .ogg (Vorbis).
// Throws std::runtime_error naming the file when it cannot be written or its extension names no type.
void Write(const std::string& path, const std::vector<Note>& notes, const Options& options = {});

// Writes a sound file whole or not at all, as every output is written (Platform::OutputFile): write fills it (false
// when a write fell short) under a name of its own beside path, which takes its place once it is closed; a device
// is written in place. Throws std::runtime_error "cannot write PATH: reason", or, for a path that can be written, the
// type info names none, "unknown sound file type: PATH".
void WriteWhole(const std::string& path, SF_INFO info, const std::function<bool(SNDFILE*)>& write);

// The demo's sounds.
void WriteClick(const std::string& path);
void WriteSong(const std::string& path);

}  // namespace SoundMaker
