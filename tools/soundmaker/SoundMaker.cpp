#include "tools/soundmaker/SoundMaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace SoundMaker {

namespace {

int FormatFor(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "wav") return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (ext == "aiff" || ext == "aif") return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    if (ext == "caf") return SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    if (ext == "ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    throw std::runtime_error("unknown sound file type: " + path);
}

}  // namespace

void WriteWhole(const std::string& path, SF_INFO info, const std::function<bool(SNDFILE*)>& write) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    errno = 0;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    std::string reason;
    if (!file) {
        reason = sf_strerror(nullptr);
        close(fd);
    } else {
        if (!write(file)) reason = errno ? std::strerror(errno) : sf_strerror(file);
        errno = 0;
        const int closed = sf_close(file);
        if (closed != 0 && reason.empty()) reason = errno ? std::strerror(errno) : sf_error_number(closed);
    }
    if (reason.empty() && std::rename(temp.c_str(), path.c_str()) != 0) reason = std::strerror(errno);
    if (reason.empty()) return;
    std::remove(temp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + reason);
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
                const double t = double(i) / options.SampleRate;
                const double envelope = options.Amplitude * std::exp(-options.Decay * t);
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
