#pragma once
// A fresh Documents folder, keychain file, virtual clock and run loop per test, and the SDK's log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cookies/CookieStore.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/keychain/Keychain.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/network/VLHttpConnection.h"

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("sdk-" + Platform::Uuid::NewString());
        std::filesystem::create_directories(dir);
        Platform::Folders::SetDocuments(dir.string());
        Platform::Keychain::SetPath((dir / "Keychain").string());
        Platform::HostClock::SetVirtual(true);
        // Without frames, a transfer holds the clock until it ends.
        VLNetworkConfig::setTransfersHoldTheClock(true);
        Platform::RunLoop::Main().Reset();
        Platform::WallClock::SetSource([this] { return now; });
        VLLogSink::Set([this](const std::string& line) { log.push_back(line); });
        VLDataStore::releaseSharedInstance();
        Platform::CookieStore::Shared().Clear();
    }
    void TearDown() override {
        VLDataStore::releaseSharedInstance();
        Platform::RunLoop::Main().Reset();
        Platform::WallClock::SetSource(nullptr);
        Platform::HostClock::SetVirtual(false);
        VLNetworkConfig::setTransfersHoldTheClock(false);
        Platform::Keychain::SetPath("");
        Platform::Keychain::ClearRefusals();
        VLLogSink::Set(nullptr);
        Platform::CookieStore::Shared().Clear();
        Platform::Folders::SetDocuments("");
        std::filesystem::remove_all(dir);
    }
    // Restarts the process's SDK state as far as the files go: the data store is read again.
    void Restart() { VLDataStore::releaseSharedInstance(); }
    bool Logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    void RunLoopTurns() {
        for (int i = 0; i < 100 && Platform::RunLoop::Main().RunOne(); ++i) {
        }
    }

    std::filesystem::path dir;
    double now = 1.4e9;
    std::vector<std::string> log;
};
