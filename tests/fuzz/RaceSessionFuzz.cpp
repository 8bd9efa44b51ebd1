// The two-player race session fed any message stream (lengths, types, floats, senders): it never crashes
// and never stands outside its twelve states.
#include <cstdlib>
#include <filesystem>

#include "tests/game/multiplayer/MessageStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string documents =
        (std::filesystem::temp_directory_path() / ("fuzz-race-session-" + std::to_string(getpid()))).string();
    if (!ZellCore::Multiplayer::Testing::RunMessageStream(data, size, documents)) std::abort();
    return 0;
}
