/*
 * Loads its file as music, so no playing instance is prepared in advance.
 */
#include "framework/audio/Song.h"

namespace Corbel::Framework::Media {

Song::Song(const std::string& path) : effect_(path, true) {}

}  // namespace Corbel::Framework::Media
