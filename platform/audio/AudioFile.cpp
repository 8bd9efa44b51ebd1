/*
 * Reads sound files through libsndfile and hands them out as packed 16-bit PCM, whatever sample
 * format the file holds. Opening fills in the format and length that later reads rely on. One
 * packet is one frame, so packet numbers serve directly as libsndfile frame positions. The object
 * owns the handle and closes it when destroyed.
 */
#include "platform/audio/AudioFile.h"

#include <sndfile.h>

namespace Platform {

std::unique_ptr<AudioFile> AudioFile::OpenForReading(const std::string& path, AudioStatus* status) {
    SF_INFO info{};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (!handle || info.channels <= 0 || info.samplerate <= 0) {
        if (handle) sf_close(handle);
        if (status) *status = kAudioFileNotOpened;
        return nullptr;
    }
    std::unique_ptr<AudioFile> file(new AudioFile());
    file->file_ = handle;
    file->frames_ = info.frames < 0 ? 0 : info.frames;
    AudioStreamFormat& f = file->format_;
    f.SampleRate = info.samplerate;
    f.FormatId = kAudioFormatLinearPCM;
    f.FormatFlags = kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked;
    f.ChannelsPerFrame = std::uint32_t(info.channels);
    // This describes what ReadPackets delivers, not how the file stores it: stereo gives 4 bytes a
    // frame and a packet.
    f.BitsPerChannel = 16;
    f.BytesPerFrame = 2 * f.ChannelsPerFrame;
    f.FramesPerPacket = 1;
    f.BytesPerPacket = f.BytesPerFrame;
    if (status) *status = kAudioOk;
    return file;
}

AudioFile::~AudioFile() {
    if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

std::uint32_t AudioFile::MaximumPacketSize() const { return frames_ > 0 ? format_.BytesPerPacket : 0; }

AudioStatus AudioFile::ReadPackets(std::int64_t startPacket, std::uint32_t& ioPackets, void* out,
                                   std::uint32_t& outBytes, AudioPacketDescription* descriptions) {
    // The count is both request and result, so it is saved, then zeroed to make early returns
    // report nothing read.
    const std::uint32_t wanted = ioPackets;
    ioPackets = 0;
    outBytes = 0;
    if (startPacket < 0 || !out) return kAudioParamError;
    // A negative failFrom_ turns this off. At 100, ten packets from 90 pass and eleven fail.
    if (failFrom_ >= 0 && startPacket + std::int64_t(wanted) > failFrom_) return kAudioFileNotOpened;
    // Reading at or past the end succeeds with zero packets.
    if (startPacket >= frames_ || wanted == 0) return kAudioOk;
    auto* handle = static_cast<SNDFILE*>(file_);
    // Sequential reads skip the seek.
    if (startPacket != position_) {
        if (sf_seek(handle, startPacket, SEEK_SET) < 0) return kAudioParamError;
        position_ = startPacket;
    }
    // The buffer must hold the whole request; near the end fewer frames may come back.
    const sf_count_t got = sf_readf_short(handle, static_cast<short*>(out), sf_count_t(wanted));
    if (got < 0) return kAudioParamError;
    position_ += got;
    ioPackets = std::uint32_t(got);
    outBytes = ioPackets * format_.BytesPerPacket;
    if (descriptions) {
        // Offsets count from the start of the buffer, not of the file.
        for (std::uint32_t i = 0; i < ioPackets; ++i)
            descriptions[i] = {std::int64_t(i) * format_.BytesPerPacket, 0, format_.BytesPerPacket};
    }
    return kAudioOk;
}

}  // namespace Platform
