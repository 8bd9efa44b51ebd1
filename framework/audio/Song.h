#pragma once
// A loaded music file, played one at a time by the media player.
#include "framework/audio/SoundEffect.h"

#include <string>

namespace Corbel::Framework::Media {

class Song {
public:
    // Throws Content::ContentLoadException for a missing or undecodable file.
    explicit Song(const std::string& path);

    Audio::SoundEffect& Effect() { return effect_; }

private:
    Audio::SoundEffect effect_;
};

}  // namespace Corbel::Framework::Media
