/*
 * Runs one match at a time over a link, from search to departure. StartSearch makes the link and
 * hands it to Hold, which ties the polling timer to it; Poll then turns the link's events into
 * state changes, callbacks and queued messages. The searching flag covers the time until the peer
 * connects and InMatch the time after, and both decide which events count. Callbacks get no value
 * for success and -1 for a failed search.
 */
#include "services/GameKit/GCMatchMaker.h"

#include <cstdio>

#include "services/Alerts/QBAlert.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/RunLoop.h"
#include "platform/match/MatchNetwork.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/GameKit/GameKitTexts.h"

namespace Quenby::APIs::GameKit {

std::unique_ptr<::Platform::MatchLink>& GCMatchMaker::CurrentMatch() {
    static std::unique_ptr<::Platform::MatchLink> match;
    return match;
}

GCMatchMaker::LinkFactory& GCMatchMaker::Factory() {
    static LinkFactory factory;
    return factory;
}

void GCMatchMaker::SetLinkFactory(LinkFactory factory) { Factory() = std::move(factory); }

void GCMatchMaker::Init(ZellCore::ServiceCallback started, ZellCore::ServiceCallback disconnected) {
    // Messages and the peer's id from an earlier match must not reach the new session.
    RemotePlayerId.clear();
    receivedQueue.clear();
    onMatchStarted = std::move(started);
    onPlayerDisconnected = std::move(disconnected);
    initialised = true;
}

void GCMatchMaker::Reset() {
    // Stops the timer before the callbacks are cleared. The link factory is not touched and stays
    // set.
    Hold(nullptr);
    receivedQueue.clear();
    onMatchStarted = onPlayerDisconnected = findMatchCallback = nullptr;
    answer_ = nullptr;
    InMatch = expectDisconnect = initialised = searching = autoMatched = false;
    leaving = {};
    playerGroup = 0;
    RemotePlayerId.clear();
    RemotePlayerAlias.clear();
    DepartureReason.clear();
    DepartureLeft = false;
    SearchEndReason.clear();
}

void GCMatchMaker::StartSearch(ZellCore::ServiceCallback callback, int32_t group) {
    findMatchCallback = std::move(callback);
    playerGroup = group;
    RemotePlayerId.clear();
    SearchEndReason.clear();
    // The old link goes before the new one is made, so two links are never held at once.
    Hold(nullptr);
    expectDisconnect = false;
    std::string error;
    std::unique_ptr<::Platform::MatchLink> link;
    if (Factory()) {
        link = Factory()(error);
    } else {
        auto& service = ::Platform::GameService::Shared();
        link = ::Platform::NetworkLink::Search(::Platform::MatchAddress::Configured(), service.LocalPlayerId(),
                                             service.LocalPlayerAlias(), playerGroup, error);
    }
    if (!link) {
        std::fprintf(stderr, "match: %s\n", error.c_str());
        SearchEndReason = error;
        searching = false;
        // A search that cannot start answers at once, before StartSearch returns, with
        // SearchEndReason already set for the callback to read.
        if (findMatchCallback) findMatchCallback(-1);
        return;
    }
    Hold(std::move(link));
    searching = true;
}

void GCMatchMaker::Hold(std::unique_ptr<::Platform::MatchLink> link) {
    auto& loop = ::Platform::RunLoop::Main();
    // A pollTimer of 0 means none is running. The old timer is stopped before the link changes, so
    // there is at most one poller and none without a link.
    if (pollTimer != 0) loop.Invalidate(pollTimer);
    pollTimer = 0;
    CurrentMatch() = std::move(link);
    if (CurrentMatch()) pollTimer = loop.AddRepeatingTimer(PollPeriodTicks, [] { Poll(); });
}

void GCMatchMaker::FindAutoMatch(int, int group, ZellCore::ServiceCallback callback) {
    autoMatched = true;
    StartSearch(std::move(callback), group);
}

void GCMatchMaker::ShowMatchmakerUI(int) {
    if (!ZellCore::Services::GameCenterSession::SignedIn()) {
        UI::Alerts::QBAlert::ShowSimple(nullptr, Texts::SignInTitle, Texts::MatchSignIn, Texts::Button);
        return;
    }
    autoMatched = false;
    StartSearch(nullptr, 0);
}

void GCMatchMaker::CancelMatchmaking() {
    if (!searching) return;
    // The search callback is not called for a cancelled search.
    searching = false;
    Hold(nullptr);
}

void GCMatchMaker::Disconnect() {
    if (auto& match = CurrentMatch()) {
        // Leave needs the link, so the parting is given before Hold drops it.
        match->Leave(leaving);
        Hold(nullptr);
    }
    leaving = {};
    searching = false;
    InMatch = false;
    // The link is gone, so no departure will come to use up the flag: the next match's would be ignored.
    expectDisconnect = false;
}

double GCMatchMaker::LinkSeconds() { return CurrentMatch() ? CurrentMatch()->Seconds() : 0; }

bool GCMatchMaker::SendData(const std::vector<uint8_t>& data, int mode) {
    auto& match = CurrentMatch();
    // A link exists from the start of the search, but there is no peer to send to until it
    // connects.
    if (!match || searching) return false;
    return match->Send(data.data(), data.size(), mode == SendDataReliable);
}

GCMatchMaker::Received GCMatchMaker::DequeueReceived() {
    // The queue must not be empty, as front on an empty deque is undefined; check HasReceivedData
    // first.
    Received r = std::move(receivedQueue.front());
    receivedQueue.pop_front();
    return r;
}

void GCMatchMaker::QueryActivity(ZellCore::ServiceCallback callback) {
    ::Platform::RunLoop::Main().PerformAfter(::Platform::GameService::ReplyDelayTicks, [callback = std::move(callback)] {
        // Here the value is the player count, not an error code.
        if (callback) callback(0);
    });
}

// The other player is gone: reported once, unless the game ended the match itself.
void GCMatchMaker::PeerLeft(const std::string& reason, bool left) {
    // A departure announced through ExpectDisconnect, or one outside a match, is not reported.
    // InMatch is cleared before the callback, so the game already sees the match as over.
    if (!expectDisconnect && InMatch) {
        std::fprintf(stderr, "match: %s left the match: %s\n", RemotePlayerAlias.c_str(), reason.c_str());
        InMatch = false;
        DepartureReason = reason;
        DepartureLeft = left;
        if (onPlayerDisconnected) onPlayerDisconnected(std::nullopt);
    }
    // The flag covers one departure and is used up here.
    expectDisconnect = false;
    InMatch = false;
}

void GCMatchMaker::Poll() {
    // This refers to the holder, not the link itself, so if a callback below calls Disconnect, the
    // check after the loop sees it empty.
    auto& match = CurrentMatch();
    if (!match) return;
    size_t reliable = 0, unreliable = 0;
    for (auto& event : match->Poll()) {
        using Kind = ::Platform::MatchEvent::Kind;
        if (event.Type == Kind::Connected) {
            if (!searching) continue;
            searching = false;
            RemotePlayerId = event.PlayerId;
            RemotePlayerAlias = event.Alias;
            std::fprintf(stderr, "match: %s joined the match\n", RemotePlayerAlias.c_str());
            ::Platform::GameService::Shared().RememberPlayer(event.PlayerId, event.Alias);
            // The peer's id and alias are set by now, so both callbacks can read them; the
            // search's callback runs before the match's.
            if (findMatchCallback) findMatchCallback(std::nullopt);
            if (!InMatch) {
                InMatch = true;
                if (onMatchStarted) onMatchStarted(std::nullopt);
            }
        } else if (event.Type == Kind::Data) {
            if (!InMatch) continue;
            // Counted per poll: the 4096th reliable message is still kept and the 4097th ends the
            // match.
            if (event.Reliable && ++reliable > MaxQueued) {
                std::fprintf(stderr, "match: the peer sent more than %zu reliable messages in one frame; the match is dropped\n",
                             MaxQueued);
                match->Disconnect();
                // The link goes before PeerLeft runs the callback: a search started there would
                // otherwise lose its new link to this call. The remaining events are abandoned.
                Hold(nullptr);
                PeerLeft("too many messages");
                return;
            }
            // The second limit covers a session that takes nothing for many polls: once 8192
            // messages wait, unreliable ones are dropped, while reliable ones are still added.
            if (!event.Reliable && (++unreliable > MaxQueued || receivedQueue.size() >= 2 * MaxQueued)) {
                // Logs drops 1, 1001, 2001 and so on, so a flood does not fill the log.
                if (droppedQueued++ % 1000 == 0) std::fprintf(stderr, "match: receive queue full, messages dropped\n");
                continue;
            }
            // An answered message is not queued, so the session never sees it.
            if (answer_ && answer_(event.Bytes)) {
                match->Send(event.Bytes.data(), event.Bytes.size(), false);
                continue;
            }
            receivedQueue.push_back({std::move(event.PlayerId), std::move(event.Bytes), event.ReceivedAt});
        } else {
            // An end during the search goes to the search's callback; PeerLeft below reports
            // nothing unless a match was on.
            if (searching) {
                searching = false;
                std::fprintf(stderr, "match: search ended: %s\n", event.Reason.c_str());
                SearchEndReason = event.Reason;
                if (findMatchCallback) findMatchCallback(-1);
            }
            PeerLeft(event.Reason, event.Left);
            // The link is done; it goes at the next search or disconnect (the loop still holds its events).
        }
    }
    // Done after the loop, once the events are handled; a link still searching is kept although it
    // is not connected yet.
    if (match && !match->IsConnected() && !searching) Hold(nullptr);
}

}  // namespace Quenby::APIs::GameKit
