/*
 * Writes sound files through libsndfile into a Platform::OutputFile. Write picks the format from
 * the extension and hands WriteWhole a callback that computes the notes frame by frame; WriteWhole
 * opens, closes and commits around it. WriteClick and WriteSong only supply notes and settings.
 */
#include "tools/soundmaker/SoundMaker.h"

#include "platform/host/OutputFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace SoundMaker {

namespace {

// The format the extension names; 0 for none.
int FormatFor(const std::string& path) {
    // The comparison is case-sensitive: "a.wav" is known, "a.WAV" gives 0, which WriteWhole
    // rejects as an unknown type.
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "wav") return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (ext == "aiff" || ext == "aif") return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    if (ext == "caf") return SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    if (ext == "ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    return 0;
}

}  // namespace

void WriteWhole(const std::string& path, SF_INFO info, const std::function<bool(SNDFILE*)>& write) {
    Platform::OutputFile out(path);
    if (!out.Opened()) throw std::runtime_error("cannot write " + path + ": " + out.Error());
    // Asked once the output is open, so that what stands at the path (a folder) is what is said of it.
    if (!sf_format_check(&info)) throw std::runtime_error("unknown sound file type: " + path);
    // Cleared so that an old error is not reported as the reason. If errno is still 0 after a
    // failure, libsndfile's own text is used.
    errno = 0;
    // SF_FALSE leaves the descriptor open after sf_close, since out still needs it for the commit.
    SNDFILE* file = sf_open_fd(out.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        out.Fail(sf_strerror(nullptr));
    } else {
        if (!write(file)) out.Fail(errno ? std::strerror(errno) : sf_strerror(file));
        errno = 0;
        // Closing finishes the file's header and data, so it must come before Commit and can
        // itself fail. It also runs after a failed write, to free the handle, which is why the
        // next line asks by error number.
        const int closed = sf_close(file);
        if (closed != 0) out.Fail(errno ? std::strerror(errno) : sf_error_number(closed));
    }
    if (!out.Commit()) throw std::runtime_error("cannot write " + path + ": " + out.Error());
}

void Write(const std::string& path, const std::vector<Note>& notes, const Options& options) {
    SF_INFO info{};
    info.samplerate = options.SampleRate;
    info.channels = options.Channels;
    info.format = FormatFor(path);
    WriteWhole(path, info, [&](SNDFILE* file) {
        std::vector<float> frame(std::size_t(options.Channels));
        for (const Note& note : notes) {
            const auto frames = static_cast<long>(std::lround(note.Seconds * options.SampleRate));
            for (long i = 0; i < frames; ++i) {
                // Time restarts with each note, so each begins at a zero crossing with its fade at
                // full level.
                const double t = double(i) / options.SampleRate;
                const double envelope = options.Amplitude * std::exp(-options.Decay * t);
                // A rest still writes its frames, as zeros, and so keeps its length.
                const double value = note.Frequency > 0 ? envelope * std::sin(2 * std::numbers::pi * note.Frequency * t) : 0;
                for (float& sample : frame) sample = float(value);
                if (sf_writef_float(file, frame.data(), 1) != 1) return false;
            }
        }
        return true;
    });
}

void WriteClick(const std::string& path) {
    Options options;
    options.Amplitude = 0.8;
    // Over 0.06 s this fades to exp(-3.6), under 3% of the starting level, so the click ends
    // almost silent.
    options.Decay = 60.0;
    Write(path, {{1760.0, 0.06}}, options);
}

void WriteSong(const std::string& path) {
    Options options;
    options.Amplitude = 0.3;
    options.Decay = 3.0;
    const double c = 261.63, e = 329.63, g = 392.00, a = 440.00, f = 349.23;
    Write(path, {{c, 0.25}, {e, 0.25}, {g, 0.25}, {e, 0.25}, {a, 0.25}, {g, 0.25}, {f, 0.25}, {e, 0.25},
                 {c, 0.25}, {g, 0.25}, {e, 0.25}, {c, 0.5}, {0, 0.25}},
          options);
}

}  // namespace SoundMaker
