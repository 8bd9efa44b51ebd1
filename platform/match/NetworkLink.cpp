#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/match/MatchFault.h"
#include "platform/match/MatchNetwork.h"

namespace Platform {
namespace {

constexpr uint8_t ControlChannel = 2;
constexpr size_t ChannelCount = 3;
constexpr char FrameTick = 'F';
constexpr uint32_t LeftOnPurpose = 1;
constexpr uint32_t OtherGroup = 2;
constexpr uint32_t InAMatch = 3;
constexpr uint32_t SaidNothing = 4;
// The waiting side holds a few connections that have not said their hello yet, so one that says nothing keeps
// no other out; each is let go after the hello time.
constexpr size_t WaitingSlots = 4;
// Generous time-outs: a peer that is loading a level answers late (on a busy machine a game of the test build loading
// a race took over 12 s). ENet lets a peer go 10 s after its first unanswered message once its retries ran out, and
// after 30 s whatever its retries, so a peer silent for longer is gone on both sides.
constexpr uint32_t TimeoutMinimumMs = 10000;
constexpr uint32_t TimeoutMaximumMs = 30000;
constexpr int SearchWaitMs = 20;
bool lockstep = false;
int lockstepWaitMs = NetworkLink::LockstepWaitMs;
int helloWaitMs = NetworkLink::HelloWaitMs;
using Clock = std::chrono::steady_clock;

struct Hello {
    std::string group, id, alias;
};

// A side's first message: the word, its player group, its id and its name, a line each.
std::optional<Hello> ParseHello(const std::string& text) {
    if (text.size() >= NetworkLink::MaxMessageBytes || text.rfind(std::string(NetworkLink::HelloWord) + "\n", 0) != 0)
        return std::nullopt;
    const size_t groupStart = std::strlen(NetworkLink::HelloWord) + 1;
    const size_t idStart = text.find('\n', groupStart) + 1;
    const size_t idEnd = idStart == 0 ? std::string::npos : text.find('\n', idStart);
    if (idEnd == std::string::npos || idEnd <= idStart) return std::nullopt;
    return Hello{text.substr(groupStart, idStart - 1 - groupStart), text.substr(idStart, idEnd - idStart), text.substr(idEnd + 1)};
}

bool InitialiseEnet() {
    static const bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

}  // namespace

struct NetworkLink::Impl {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::string selfId, alias, peerId;
    int32_t group = 0;
    bool bound = false;  // this side waits at the address
    bool named = false;
    bool lockstepLeft = false;
    bool connected = false;
    bool ended = false;
    int64_t framesSent = 0, peerFrames = 0;
    int64_t dropped = 0;
    // The waiting side's connections that have not named themselves, with the time each must have by.
    std::vector<std::pair<ENetPeer*, Clock::time_point>> unnamed;

    bool IsUnnamed(ENetPeer* p) const {
        return std::any_of(unnamed.begin(), unnamed.end(), [p](const auto& u) { return u.first == p; });
    }
    void Forget(ENetPeer* p) {
        std::erase_if(unnamed, [p](const auto& u) { return u.first == p; });
    }
    // Timeouts, no throttle, and this side's hello.
    void Greet(ENetPeer* p) {
        enet_peer_timeout(p, 0, TimeoutMinimumMs, TimeoutMaximumMs);
        // No packet throttle: it drops unreliable messages while round trips grow, which on a busy
        // machine took every ping of the race's latency measurement.
        enet_peer_throttle_configure(p, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
        const std::string hello = std::string(NetworkLink::HelloWord) + "\n" + std::to_string(group) + "\n" + selfId + "\n" + alias;
        ENetPacket* packet = enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(p, ControlChannel, packet) != 0) enet_packet_destroy(packet);
        enet_host_flush(host);
    }

    ~Impl() {
        if (host) enet_host_destroy(host);
    }
};

void NetworkLink::SetLockstep(bool on) { lockstep = on; }
void NetworkLink::SetLockstepWait(int milliseconds) { lockstepWaitMs = milliseconds; }
void NetworkLink::SetHelloWait(int milliseconds) { helloWaitMs = milliseconds; }
bool NetworkLink::InLockstep() const { return lockstep && !impl_->lockstepLeft; }

NetworkLink::NetworkLink(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

NetworkLink::~NetworkLink() { Disconnect(); }

std::unique_ptr<NetworkLink> NetworkLink::Search(const MatchAddress& address, const std::string& playerId,
                                                 const std::string& alias, int32_t playerGroup, std::string& error) {
    if (!InitialiseEnet()) {
        error = "the network library did not start";
        return nullptr;
    }
    ENetAddress target{};
    if (enet_address_set_host(&target, address.Host.c_str()) != 0) {
        error = "unknown match host '" + address.Host + "'";
        return nullptr;
    }
    target.port = address.Port;
    auto impl = std::make_unique<Impl>();
    impl->selfId = playerId;
    impl->alias = alias;
    impl->group = playerGroup;
    bool listening = true;
    impl->host = enet_host_create(&target, WaitingSlots, ChannelCount, 0, 0);
    if (!impl->host) {
        listening = false;
        impl->host = enet_host_create(nullptr, 1, ChannelCount, 0, 0);
        if (impl->host) impl->peer = enet_host_connect(impl->host, &target, ChannelCount, 0);
        if (!impl->peer) {
            error = "cannot reach " + address.Host + ":" + std::to_string(address.Port);
            return nullptr;
        }
    }
    impl->bound = listening;
    std::unique_ptr<NetworkLink> link(new NetworkLink(std::move(impl)));
    link->listening_ = listening;
    return link;
}

bool NetworkLink::IsConnected() const { return impl_->named && impl_->connected; }

bool NetworkLink::Send(const uint8_t* data, size_t size, bool reliable) {
    if (!IsConnected()) return false;
    MatchFault::Armed().Count(MatchFault::Way::Sending, data, size);
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    if (enet_peer_send(impl_->peer, reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(impl_->host);
    MatchFault::Armed().Count(MatchFault::Way::Sent, data, size);
    return true;
}

void NetworkLink::Handle(std::vector<MatchEvent>& out, void* raw) {
    ENetEvent& event = *static_cast<ENetEvent*>(raw);
    Impl& m = *impl_;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (m.bound) {
                // A live match keeps its peer: another connection is sent away at once.
                if (m.named || m.ended) {
                    enet_peer_disconnect_now(event.peer, InAMatch);
                    break;
                }
                m.unnamed.emplace_back(event.peer, Clock::now() + std::chrono::milliseconds(helloWaitMs));
                m.Greet(event.peer);
                break;
            }
            if (m.peer != event.peer) {
                enet_peer_reset(event.peer);
                break;
            }
            m.connected = true;
            listening_ = false;
            m.Greet(m.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const ENetPacket* packet = event.packet;
            const char* bytes = reinterpret_cast<const char*>(packet->data);
            const bool unnamed = m.bound && !m.named && m.IsUnnamed(event.peer);
            if (!unnamed && (event.peer != m.peer || !m.connected)) {
                ++m.dropped;
            } else if (event.channelID == ControlChannel) {
                const std::string text(bytes, packet->dataLength);
                const auto hello = m.named ? std::nullopt : ParseHello(text);
                if (text.size() == 1 && text[0] == FrameTick && m.named) {
                    ++m.peerFrames;
                } else if (!hello) {
                    ++m.dropped;
                } else if (hello->group != std::to_string(m.group)) {
                    TurnAway(out, event.peer);
                } else {
                    if (unnamed) Adopt(event.peer);
                    m.peerId = hello->id;
                    m.named = true;
                    if (MatchFault::Armed().Loses())
                        m.host->intercept = [](ENetHost*, ENetEvent*) { return MatchFault::Armed().Lose() ? 1 : 0; };
                    out.push_back({MatchEvent::Kind::Connected, m.peerId, hello->alias, {}, {}});
                }
            } else if (!m.named || packet->dataLength > MaxMessageBytes) {
                ++m.dropped;
            } else {
                const auto* data = packet->data;
                MatchFault::Armed().Count(MatchFault::Way::Received, data, packet->dataLength);
                out.push_back({MatchEvent::Kind::Data, m.peerId, {}, std::vector<uint8_t>(data, data + packet->dataLength), {},
                               event.channelID == 0});
            }
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            m.Forget(event.peer);  // one that left before naming itself: the wait goes on
            if (event.peer != m.peer) break;
            {
                const bool wasNamed = m.named;
                const bool wasConnected = m.connected;
                m.connected = false;
                m.named = false;
                m.peer = nullptr;
                m.ended = true;
                listening_ = false;
                std::string reason = !wasConnected               ? "no answer from the match address"
                                     : event.data == LeftOnPurpose ? "the peer left"
                                     : event.data == OtherGroup    ? "the waiting player is of another player group"
                                     : event.data == InAMatch      ? "the waiting player is in a match"
                                                                   : "the connection timed out";
                out.push_back({MatchEvent::Kind::Disconnected, wasNamed ? m.peerId : "", {}, {}, reason});
            }
            break;
        default:
            break;
    }
}

std::vector<MatchEvent> NetworkLink::Poll() {
    std::vector<MatchEvent> out;
    Impl& m = *impl_;
    if (!m.host) return out;
    ENetEvent event;
    const bool searching = !m.named && !m.ended;
    int wait = lockstep && searching ? SearchWaitMs : 0;
    while (enet_host_service(m.host, &event, enet_uint32(wait)) > 0) {
        Handle(out, &event);
        wait = 0;
    }
    const auto now = Clock::now();
    for (const auto& [peer, by] : std::vector(m.unnamed))
        if (now >= by) {
            enet_peer_disconnect_now(peer, SaidNothing);
            m.Forget(peer);
            std::fprintf(stderr, "match: a connection that did not say who it is within %d ms was let go\n", helloWaitMs);
        }
    if (lockstep && m.named && m.connected) {
        const char tick = FrameTick;
        ENetPacket* packet = enet_packet_create(&tick, 1, ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(m.peer, ControlChannel, packet) != 0) enet_packet_destroy(packet);
        ++m.framesSent;
        enet_host_flush(m.host);
        const auto behind = [&] { return m.connected && m.framesSent - m.peerFrames > FrameSlack; };
        if (!m.lockstepLeft) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockstepWaitMs);
            while (behind() && std::chrono::steady_clock::now() < deadline)
                if (enet_host_service(m.host, &event, 50) > 0) Handle(out, &event);
            if (behind()) {
                m.lockstepLeft = true;
                std::fprintf(stderr, "match: the peer sent no frame for %d ms; its frames no longer hold this run's\n",
                             lockstepWaitMs);
            }
        }
    }
    return out;
}

// The waiting side's first connection to name itself is the match's peer; the others still unnamed are sent away.
void NetworkLink::Adopt(void* raw) {
    Impl& m = *impl_;
    auto* peer = static_cast<ENetPeer*>(raw);
    m.Forget(peer);
    for (const auto& other : m.unnamed) enet_peer_disconnect_now(other.first, InAMatch);
    m.unnamed.clear();
    m.peer = peer;
    m.connected = true;
    listening_ = false;
}

// A peer of another player group: the waiting side sends it away and waits on; the other side leaves, which
// ends its search.
void NetworkLink::TurnAway(std::vector<MatchEvent>& out, void* raw) {
    Impl& m = *impl_;
    auto* peer = static_cast<ENetPeer*>(raw);
    enet_peer_disconnect(peer, OtherGroup);
    enet_host_flush(m.host);
    if (m.bound) {
        m.Forget(peer);
        return;
    }
    m.peer = nullptr;
    m.connected = false;
    m.ended = true;
    out.push_back({MatchEvent::Kind::Disconnected, "", {}, {}, "the waiting player is of another player group"});
}

void NetworkLink::Disconnect() {
    Impl& m = *impl_;
    if (!m.host) return;
    if (m.peer && m.connected) {
        enet_peer_disconnect(m.peer, LeftOnPurpose);
        enet_host_flush(m.host);
    }
    enet_host_destroy(m.host);
    m.host = nullptr;
    m.peer = nullptr;
    m.connected = m.named = false;
    m.ended = true;
    listening_ = false;
    if (m.dropped > 0) std::fprintf(stderr, "match: %lld messages from outside the match dropped\n", (long long)m.dropped);
    std::fprintf(stderr, "match: messages by type %s\n", MatchFault::Armed().Counts().c_str());
}

}  // namespace Platform
