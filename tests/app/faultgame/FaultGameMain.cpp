// The game program of the two-player tests: the shipped program, its match links made by this program with the faults
// the environment arms (FaultLink; its datagrams lost or held, DatagramShaper). The shipped program holds none of this.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/ProgramMain.h"
#include "platform/gameservice/GameService.h"
#include "platform/match/MatchNetwork.h"
#include "services/GameKit/GCMatchMaker.h"
#include "tests/app/faultgame/DatagramShaper.h"
#include "tests/app/faultgame/FaultLink.h"
#include "tests/app/faultgame/MatchFault.h"

int main(int argc, char** argv) {
    using Quenby::APIs::GameKit::GCMatchMaker;
    auto& fault = FaultGame::MatchFault::Armed();  // the environment read at once, and said when it is not understood
    FaultGame::MatchFault::SetGameClock(FaultGame::FaultLink::GameSeconds);
    if (fault.Shapes())
        FaultGame::SetDatagramRule([&fault](int, std::string_view) {
            FaultGame::DatagramFate fate;
            fate.lost = fault.Lose();
            if (!fate.lost) fate.holdMs = fault.Delay();
            return fate;
        });
    GCMatchMaker::SetLinkFactory([](std::string& error) -> std::unique_ptr<Platform::MatchLink> {
        if (const char* timeout = std::getenv("ZELL_MATCH_TIMEOUT_MS"))
            Platform::NetworkLink::SetTimeout(std::max(1, std::atoi(timeout)));
        auto& service = Platform::GameService::Shared();
        auto link = Platform::NetworkLink::Search(Platform::MatchAddress::Configured(), service.LocalPlayerId(),
                                                  service.LocalPlayerAlias(), GCMatchMaker::PlayerGroup(), error);
        if (!link) return nullptr;
        return std::make_unique<FaultGame::FaultLink>(std::move(link));
    });
    return ZellApp::RunProgram(argc, argv);
}
