#include <gtest/gtest.h>

#include <random>

#include "platform/foundation/Identifiers.h"
#include "tests/game/multiplayer/MessageStream.h"

namespace ZellCore::Multiplayer::Testing {
namespace {

// Random message streams against a running session, as the fuzz target sends them, from fixed seeds.
TEST(MessageStreamTest, RandomStreamsNeverLeaveTheStateMachine) {
    const auto documents = std::filesystem::temp_directory_path() / ("stream-" + Platform::Uuid::NewString());
    std::mt19937 random(1234);
    for (int stream = 0; stream < 150; ++stream) {
        std::vector<uint8_t> bytes(size_t(200 + random() % 1500));
        for (auto& b : bytes) b = uint8_t(random());
        ASSERT_TRUE(RunMessageStream(bytes.data(), bytes.size(), documents.string())) << "stream " << stream;
    }
    std::filesystem::remove_all(documents);
}

}  // namespace
}  // namespace ZellCore::Multiplayer::Testing
