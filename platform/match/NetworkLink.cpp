#include <enet/enet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "platform/match/MatchNetwork.h"

namespace Platform {
namespace {

constexpr uint8_t ControlChannel = 2;
constexpr size_t ChannelCount = 3;
// A side's frame count and how many reliable data messages of the peer's it has taken, "F<frames> <messages>", sent each
// poll twice: reliably, in order (a steady flow that keeps ENet's round trips measured and its acknowledgements coming),
// and unsequenced, and again so while it waits for the peer: a count that ENet holds behind a lost one, which it may
// send again only seconds later, still comes.
constexpr char FrameCount = 'F';
// A side that has sent nothing for HeartbeatMs says it is there: the peer's clock of silence hears it.
constexpr char Heartbeat = 'H';
constexpr int HeartbeatMs = 500;
// A side's parting, "P<data> <messages>": the disconnection's data, and how many reliable data messages it sent before
// it; said again every PartingEveryMs while the side leaves. The peer answers "T" (a few times) once it took it.
constexpr char PartingWord = 'P';
constexpr char PartingTaken = 'T';
constexpr int PartingEveryMs = 20;
// How many times a side says a parting it cannot wait to have answered (letting a silent peer go, or answering one).
constexpr int PartingBurst = 3;
constexpr uint32_t LeftOnPurpose = 1;
constexpr uint32_t OtherGroup = 2;
constexpr uint32_t InAMatch = 3;
constexpr uint32_t SaidNothing = 4;
constexpr uint32_t TimedOut = 5;
constexpr uint32_t TooSlow = 6;
// The low byte; the seconds waited above it.
constexpr uint32_t HeardNothing = 7;
// The waiting side holds a few connections that have not said their hello yet, so one that says nothing keeps
// no other out; each is let go after the hello time.
constexpr size_t WaitingSlots = 4;
// What a peer sends before its hello names it is kept for then, up to this many messages: ENet keeps the order of
// each channel, not across channels, so its first race messages may overtake its hello.
constexpr size_t EarlyMost = 256;
constexpr int SearchWaitMs = 20;
// How often a side waiting for its peer's frames says its own count again.
constexpr int WaitTellMs = 50;
// How long a side that leaves says its parting at most, waiting for the peer to take it and what it sent reliably
// before; and how long the peer waits for those messages once it has the parting.
constexpr int LeaveWaitMs = 300;
// A side says its hello again, unsequenced, this often until the peer shows it has it (by any other message): ENet
// sends a lost hello again only when its doubling timer fires, by then seconds later than the peer's hello wait.
constexpr int HelloAgainMs = 250;
constexpr int PartingMs = 5000;
bool lockstep = false;
int lockstepWaitMs = NetworkLink::LockstepWaitMs;
int helloWaitMs = NetworkLink::HelloWaitMs;
int timeoutMs = NetworkLink::TimeoutMs;
using Clock = std::chrono::steady_clock;

bool InitialiseEnet() {
    static const bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

// A parting's data, as the parting says it and as a disconnection's of ENet's carries it.
uint32_t PartingData(const Parting& why) {
    switch (why.Reason) {
        case Parting::Why::TooSlow: return TooSlow;
        case Parting::Why::HeardNothing: return HeardNothing | uint32_t(std::clamp(why.Seconds, 0, 0xffffff)) << 8;
        case Parting::Why::Left: break;
    }
    return LeftOnPurpose;
}

// ENet lets a peer go once nothing it sent was answered for that long, neither sooner (its least) nor later (its most),
// whatever its retries.
void ApplyTimeout(ENetPeer* peer, int milliseconds) {
    enet_peer_timeout(peer, 0, enet_uint32(milliseconds), enet_uint32(milliseconds));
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
    bool peerHasHello = false;  // the peer sent something besides its hello, so it heard this side's
    int64_t framesSent = 0, peerFrames = 0;
    // Reliable data messages: those this side sent (each with the frame it went in) that the peer has not said it took;
    // how many it sent, and how many of the peer's it took.
    std::deque<std::pair<int64_t, int64_t>> untaken;
    int64_t reliableSent = 0, reliableTaken = 0;
    int64_t dropped = 0;
    // The link's own clock: when the peer was last heard, this side last sent and last read its link; the connecting
    // side's time for the waiting side's hello.
    Clock::time_point lastHeard, lastSent, lastServiced = Clock::now(), helloBy, lastHello;
    // How much longer than its wait the last read took: the game stood still inside it.
    Clock::duration stalled{};
    // The peer's parting, while the reliable messages it sent before it are still to come: its data, how many, and
    // until when they are waited for.
    std::optional<uint32_t> parting;
    int64_t partingAfter = 0;
    Clock::time_point partingBy;
    int timeoutMs = 0;  // the time-out of the link's search
    // The waiting side's connections that have not named themselves, with the time each must have by.
    std::vector<std::pair<ENetPeer*, Clock::time_point>> unnamed;
    // Messages that came before their sender's hello, in arrival order.
    std::vector<std::pair<ENetPeer*, MatchEvent>> early;

    bool IsUnnamed(ENetPeer* p) const {
        return std::any_of(unnamed.begin(), unnamed.end(), [p](const auto& u) { return u.first == p; });
    }
    void Forget(ENetPeer* p) {
        std::erase_if(unnamed, [p](const auto& u) { return u.first == p; });
        std::erase_if(early, [p](const auto& e) { return e.first == p; });
    }
    void SendControl(ENetPeer* p, const std::string& text, enet_uint32 flags) {
        ENetPacket* packet = enet_packet_create(text.data(), text.size(), flags);
        if (packet && enet_peer_send(p, ControlChannel, packet) != 0) enet_packet_destroy(packet);
        enet_host_flush(host);
        lastSent = Clock::now();
    }
    // What the network brought (and ENet's own resends and time-outs), as enet_host_service; the link was read then.
    int Service(ENetEvent* event, int waitMs) {
        const auto start = Clock::now();
        const int got = enet_host_service(host, event, enet_uint32(waitMs));
        lastServiced = Clock::now();
        stalled = lastServiced - start - std::chrono::milliseconds(waitMs);
        return got;
    }
    std::string PartingText(uint32_t data) const {
        return PartingWord + std::to_string(data) + " " + std::to_string(reliableSent);
    }
    // Leaving: the parting is said every PartingEveryMs until the peer answers that it took it (or leaves itself), or
    // LeaveWaitMs pass; ENet sends the reliable messages before it again meanwhile. No disconnection of ENet's follows:
    // a peer held still meanwhile would read it with what waits for it, and ENet drops what comes with one.
    void Part(uint32_t data) {
        const std::string text = PartingText(data);
        const auto until = Clock::now() + std::chrono::milliseconds(LeaveWaitMs);
        auto next = Clock::now();
        ENetEvent event;
        bool answered = false;
        while (!answered && peer->state == ENET_PEER_STATE_CONNECTED && Clock::now() < until) {
            if (Clock::now() >= next) {
                SendControl(peer, text, ENET_PACKET_FLAG_UNSEQUENCED);
                next += std::chrono::milliseconds(PartingEveryMs);
            }
            if (enet_host_service(host, &event, 5) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const ENetPacket& p = *event.packet;
                answered = event.peer == peer && event.channelID == ControlChannel && p.dataLength == 1 && p.data[0] == PartingTaken;
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer) {
                return;  // the peer let go of the link: it took the parting, or left itself
            }
        }
    }
    // The parting said a few times at once: the peer is let go now, quietly (see Part).
    void PartNow(uint32_t data) {
        for (int i = 0; i < PartingBurst; ++i) SendControl(peer, PartingText(data), ENET_PACKET_FLAG_UNSEQUENCED);
        enet_peer_reset(peer);
    }
    std::string HelloText() const {
        return std::string(NetworkLink::HelloWord) + "\n" + std::to_string(group) + "\n" + selfId + "\n" + alias;
    }
    // Timeouts, no throttle, and this side's hello. Once connected, ENet's own time-out is three times the link's, a
    // backstop: over a link that loses many datagrams, ENet may not get one reliable message through for the link's
    // time-out while the peer is heard all along, and ending the link then would leave the peer to wait out its own
    // time-out, told nothing. The link's clock of the peer's silence, and the series' waits, end it first, and the peer
    // is told why.
    void Greet(ENetPeer* p) {
        ApplyTimeout(p, 3 * timeoutMs);
        // No packet throttle: it drops unreliable messages while round trips grow, which on a busy
        // machine took every ping of the race's latency measurement.
        enet_peer_throttle_configure(p, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
        SendControl(p, HelloText(), ENET_PACKET_FLAG_RELIABLE);
        lastHello = lastSent;
    }
    // The hello again to each connection that may not have it yet.
    void GreetAgain() {
        const auto now = Clock::now();
        if (now - lastHello < std::chrono::milliseconds(HelloAgainMs)) return;
        bool said = false;
        for (const auto& u : unnamed) {
            SendControl(u.first, HelloText(), ENET_PACKET_FLAG_UNSEQUENCED);
            said = true;
        }
        if (peer && connected && !peerHasHello) {
            SendControl(peer, HelloText(), ENET_PACKET_FLAG_UNSEQUENCED);
            said = true;
        }
        if (said) lastHello = now;
    }
    // A connection that did not name itself in time is let go, and told so reliably: a parting sent once may be
    // lost, and its side would wait the link's whole time-out. One that never takes it holds its slot PartingMs.
    void LetGo(ENetPeer* p) {
        ApplyTimeout(p, PartingMs);
        enet_peer_disconnect(p, SaidNothing);
        enet_host_flush(host);
    }

    ~Impl() {
        if (host) enet_host_destroy(host);
    }
};

void NetworkLink::SetLockstep(bool on) { lockstep = on; }
void NetworkLink::SetLockstepWait(int milliseconds) { lockstepWaitMs = milliseconds; }
void NetworkLink::SetHelloWait(int milliseconds) { helloWaitMs = milliseconds; }
void NetworkLink::SetTimeout(int milliseconds) { timeoutMs = milliseconds; }
bool NetworkLink::InLockstep() const { return lockstep && !impl_->lockstepLeft; }

// A side's first message: the word, its player group, its id and its name, a line each.
std::optional<NetworkLink::Hello> NetworkLink::ParseHello(const std::string& text) {
    if (text.size() >= MaxMessageBytes || text.rfind(std::string(HelloWord) + "\n", 0) != 0) return std::nullopt;
    const size_t groupStart = std::strlen(HelloWord) + 1;
    const size_t idStart = text.find('\n', groupStart) + 1;
    const size_t idEnd = idStart == 0 ? std::string::npos : text.find('\n', idStart);
    if (idEnd == std::string::npos || idEnd <= idStart) return std::nullopt;
    return Hello{text.substr(groupStart, idStart - 1 - groupStart), text.substr(idStart, idEnd - idStart), text.substr(idEnd + 1)};
}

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
    impl->timeoutMs = timeoutMs;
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
        ApplyTimeout(impl->peer, impl->timeoutMs);
    }
    impl->bound = listening;
    std::unique_ptr<NetworkLink> link(new NetworkLink(std::move(impl)));
    link->listening_ = listening;
    return link;
}

bool NetworkLink::IsConnected() const { return impl_->named && impl_->connected; }

bool NetworkLink::Send(const uint8_t* data, size_t size, bool reliable) {
    if (!IsConnected()) return false;
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    if (enet_peer_send(impl_->peer, reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(impl_->host);
    impl_->lastSent = Clock::now();
    if (reliable && ++impl_->reliableSent && lockstep && !impl_->lockstepLeft)
        impl_->untaken.emplace_back(impl_->reliableSent, impl_->framesSent);
    return true;
}

// What the network brings, by kind: a connection, a message, a departure.
void NetworkLink::Handle(std::vector<MatchEvent>& out, void* raw) {
    ENetEvent& event = *static_cast<ENetEvent*>(raw);
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: Connected(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            Received(out, &event);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: Departed(out, event.peer, event.data); break;
        default: break;
    }
}

// A connection made: the waiting side holds it until it names itself (none once a match is made); the connecting side
// has reached the address and says its hello.
void NetworkLink::Connected(void* raw) {
    Impl& m = *impl_;
    auto* peer = static_cast<ENetPeer*>(raw);
    if (m.bound) {
        // A live match keeps its peer: another connection is sent away at once.
        if (m.named || m.ended) {
            enet_peer_disconnect_now(peer, InAMatch);
            return;
        }
        m.unnamed.emplace_back(peer, Clock::now() + std::chrono::milliseconds(helloWaitMs));
        m.Greet(peer);
        return;
    }
    if (m.peer != peer) {
        enet_peer_reset(peer);
        return;
    }
    m.connected = true;
    listening_ = false;
    m.lastHeard = Clock::now();
    m.helloBy = m.lastHeard + std::chrono::milliseconds(helloWaitMs);
    m.Greet(m.peer);
}

// A message, heard from the match's peer or from a connection the waiting side holds until it names itself (anything
// else is dropped). On the control channel it is a hello, a frame count or a heartbeat; on the others, race data.
void NetworkLink::Received(std::vector<MatchEvent>& out, void* raw) {
    const ENetEvent& event = *static_cast<const ENetEvent*>(raw);
    Impl& m = *impl_;
    const bool fromUnnamed = m.bound && !m.named && m.IsUnnamed(event.peer);
    if (!fromUnnamed && (event.peer != m.peer || !m.connected)) {
        ++m.dropped;
        return;
    }
    if (event.channelID != ControlChannel) {
        TakeData(out, raw);
        return;
    }
    if (event.peer == m.peer) m.lastHeard = Clock::now();
    const std::string text(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
    if (const auto hello = ParseHello(text)) {
        if (m.named) HelloAgain(event.peer);
        else TakeHello(out, event.peer, *hello, fromUnnamed);
        return;
    }
    // A parting tells its own reason, wherever it comes in what the peer sent; a connection that leaves before it named
    // itself is let go at once (it hears that as the answer it waits for).
    if (text.size() > 1 && text[0] == PartingWord) {
        if (!fromUnnamed) return TakeParting(out, text);
        enet_peer_disconnect_now(event.peer, LeftOnPurpose);
        m.Forget(event.peer);
        return;
    }
    // Anything but its hello: the peer has this side's.
    if (m.named && event.peer == m.peer) m.peerHasHello = true;
    if (m.named && text.size() > 1 && text[0] == FrameCount) TakeFrameCount(text);
    else if (!(text.size() == 1 && text[0] == Heartbeat)) ++m.dropped;  // a heartbeat is heard, which is all it says
}

// "P<data> <messages>": the peer leaves, for the reason its data gives, once the reliable messages it sent before have
// come (ENet sends them again while the peer is leaving), or LeaveWaitMs on.
void NetworkLink::TakeParting(std::vector<MatchEvent>& out, const std::string& text) {
    Impl& m = *impl_;
    // A number of a few digits from `at`; `at` then where it ends. Nothing for anything else.
    const auto number = [](const char*& at) -> std::optional<unsigned long long> {
        if (!std::isdigit(uint8_t(*at))) return std::nullopt;
        char* end = nullptr;
        const unsigned long long n = std::strtoull(at, &end, 10);
        if (end - at > 18) return std::nullopt;
        at = end;
        return n;
    };
    const char* at = text.c_str() + 1;
    const auto data = number(at);
    const auto after = data && *at == ' ' ? number(++at) : std::nullopt;
    if (!after || *at != '\0' || *data > 0xffffffffull) {
        ++m.dropped;
        return;
    }
    if (!m.parting) {
        m.parting = uint32_t(*data);
        m.partingAfter = int64_t(*after);
        m.partingBy = Clock::now() + std::chrono::milliseconds(LeaveWaitMs);
    }
    if (m.reliableTaken >= m.partingAfter) Parted(out);
}

// The peer's parting is taken: the peer hears so (a few times, since it waits for it), and is let go.
void NetworkLink::Parted(std::vector<MatchEvent>& out) {
    Impl& m = *impl_;
    const Told told = PartingReason(*m.parting);
    for (int i = 0; i < PartingBurst; ++i) m.SendControl(m.peer, std::string(1, PartingTaken), ENET_PACKET_FLAG_UNSEQUENCED);
    enet_peer_disconnect_now(m.peer, LeftOnPurpose);
    Lost(out, told.reason, told.left);
}

// The first hello of a connection: one of another player group is turned away; otherwise it is the match's peer, and
// what it sent before its hello follows its arrival.
void NetworkLink::TakeHello(std::vector<MatchEvent>& out, void* peer, const Hello& hello, bool fromUnnamed) {
    Impl& m = *impl_;
    if (hello.group != std::to_string(m.group)) {
        TurnAway(out, peer);
        return;
    }
    if (fromUnnamed) Adopt(peer);
    m.peerId = hello.id;
    m.named = true;
    m.lastHeard = Clock::now();
    out.push_back({MatchEvent::Kind::Connected, m.peerId, hello.alias, {}, {}});
    for (auto& [from, early] : m.early)
        if (from == m.peer) {
            m.peerHasHello = true;
            early.PlayerId = m.peerId;
            m.reliableTaken += early.Reliable;
            out.push_back(std::move(early));
        }
    m.early.clear();
}

// The peer's hello again: it has not heard this side since, so it hears it now. (Its hello is no sign that it has
// this side's.)
void NetworkLink::HelloAgain(void* peer) {
    Impl& m = *impl_;
    if (peer == m.peer) m.SendControl(m.peer, std::string(1, Heartbeat), ENET_PACKET_FLAG_UNSEQUENCED);
    else ++m.dropped;
}

// "F<frames> <messages>": how far the peer's frames are, and how many of this side's reliable messages it took.
void NetworkLink::TakeFrameCount(const std::string& text) {
    Impl& m = *impl_;
    char* rest = nullptr;
    m.peerFrames = std::max<int64_t>(m.peerFrames, std::strtoll(text.c_str() + 1, &rest, 10));
    const int64_t taken = std::strtoll(rest, nullptr, 10);
    while (!m.untaken.empty() && m.untaken.front().first <= taken) m.untaken.pop_front();
}

// Race data (channels 0 and 1): delivered once its sender is named, kept until then.
void NetworkLink::TakeData(std::vector<MatchEvent>& out, void* raw) {
    const ENetEvent& event = *static_cast<const ENetEvent*>(raw);
    Impl& m = *impl_;
    const ENetPacket& packet = *event.packet;
    if (packet.dataLength > MaxMessageBytes || (!m.named && m.early.size() >= EarlyMost)) {
        ++m.dropped;
        if (m.named && event.channelID == 0) ++m.reliableTaken;
        return;
    }
    MatchEvent e{MatchEvent::Kind::Data, m.peerId, {}, std::vector<uint8_t>(packet.data, packet.data + packet.dataLength), {},
                 event.channelID == 0, Seconds()};
    if (event.peer == m.peer) m.lastHeard = Clock::now();
    if (m.named) {
        m.peerHasHello = true;
        m.reliableTaken += e.Reliable;
        out.push_back(std::move(e));
        if (m.parting && m.reliableTaken >= m.partingAfter) Parted(out);  // the last message before the peer's parting
    } else {
        m.early.emplace_back(event.peer, std::move(e));
    }
}

// A connection gone: the match's peer is lost, for the reason its parting gave (said from this side: the waiting side
// and the one that connects to it each have their own words for the hello it did not hear); one that left before naming
// itself leaves the wait going on.
void NetworkLink::Departed(std::vector<MatchEvent>& out, void* peer, uint32_t data) {
    Impl& m = *impl_;
    m.Forget(static_cast<ENetPeer*>(peer));
    if (peer != m.peer) return;
    const Told told = PartingReason(data);
    m.peer = nullptr;  // ENet let it go already
    Lost(out, told.reason, told.left);
}

// A search's reasons only while the peer has shown nothing of having this side's hello (the side that sends one never
// had it, or never sent anything else); a race's only after, its wait one of the game's. ENet's own time-out has no data.
NetworkLink::Told NetworkLink::PartingReason(uint32_t data) const {
    const Impl& m = *impl_;
    if (data == 0 || data == TimedOut) return {"the connection timed out"};
    if (!m.peerHasHello) {
        if (data == OtherGroup) return {"the waiting player is of another player group"};
        if (data == InAMatch) return {"the waiting player is in a match"};
        if (data == SaidNothing)
            return {m.bound ? "the player who joined did not hear this one say who it is in time"
                            : "the waiting player did not hear this one say who it is in time"};
    } else {
        const uint32_t seconds = data >> 8;
        const uint32_t most = uint32_t(std::max(Parting::MostSeconds, (m.timeoutMs + 999) / 1000));
        if (data == TooSlow) return {Parting{Parting::Why::TooSlow}.Told()};
        if ((data & 0xff) == HeardNothing && seconds >= 1 && seconds <= most)
            return {Parting{Parting::Why::HeardNothing, int32_t(seconds)}.Told()};
    }
    return {Parting{}.Told(), true};
}

// The match's peer is gone, for the reason given (one that never connected: no answer from the address).
void NetworkLink::Lost(std::vector<MatchEvent>& out, const std::string& reason, bool left) {
    Impl& m = *impl_;
    const bool wasNamed = m.named;
    const bool wasConnected = m.connected;
    m.connected = false;
    m.named = false;
    m.peer = nullptr;
    m.ended = true;
    m.early.clear();
    m.parting.reset();
    listening_ = false;
    out.push_back({MatchEvent::Kind::Disconnected, wasNamed ? m.peerId : "", {}, {}, wasConnected ? reason : "no answer from the match address",
                   true, 0, wasConnected && left});
}

// The link's own clock: a peer silent for the time-out is let go (and told so, should it come back), and so is a
// waiting side that has not said who it is within the hello time; a side that has sent nothing for a while says it
// is there.
void NetworkLink::Keep(std::vector<MatchEvent>& out) {
    Impl& m = *impl_;
    if (!m.peer || !m.connected || SeeHold(out)) return;
    const auto now = Clock::now();
    if (m.parting && now >= m.partingBy) {
        Parted(out);  // what the peer sent before its parting is lost
    } else if (now - m.lastHeard >= std::chrono::milliseconds(m.timeoutMs)) {
        // The peer, should it come back (a stopped process), hears that this side heard nothing from it for so long.
        m.PartNow(m.named ? PartingData({Parting::Why::HeardNothing, int32_t(std::lround(m.timeoutMs / 1000.0))}) : TimedOut);
        Lost(out, "the connection timed out");
    } else if (!m.bound && !m.named && now >= m.helloBy) {
        m.LetGo(m.peer);
        Lost(out, "the waiting player did not say who it is in time");
    } else if (m.named && now - m.lastSent >= std::chrono::milliseconds(HeartbeatMs)) {
        m.SendControl(m.peer, std::string(1, Heartbeat), ENET_PACKET_FLAG_UNSEQUENCED);
    }
}

std::vector<MatchEvent> NetworkLink::Poll() {
    std::vector<MatchEvent> out;
    Impl& m = *impl_;
    if (!m.host) return out;
    const bool searching = !m.named && !m.ended;
    for (int wait = lockstep && searching ? SearchWaitMs : 0; Read(out, wait);) wait = 0;
    const auto now = Clock::now();
    for (const auto& [peer, by] : std::vector(m.unnamed))
        if (now >= by) {
            m.LetGo(peer);
            m.Forget(peer);
            std::fprintf(stderr, "match: a connection that did not say who it is within %d ms was let go\n", helloWaitMs);
        }
    Keep(out);
    if (!m.ended) m.GreetAgain();
    if (lockstep && m.named && m.connected) {
        ++m.framesSent;
        const auto tell = [&](enet_uint32 flags) {
            m.SendControl(m.peer, FrameCount + std::to_string(m.framesSent) + " " + std::to_string(m.reliableTaken), flags);
        };
        tell(ENET_PACKET_FLAG_RELIABLE);
        tell(ENET_PACKET_FLAG_UNSEQUENCED);
        // Too far ahead of the peer's frames, or of a reliable message the peer has not taken yet (ENet may send a lost
        // one again only seconds later): the frames wait for it, as a game's clock would in real time.
        const auto behind = [&] {
            return m.connected && (m.framesSent - m.peerFrames > FrameSlack ||
                                   (!m.untaken.empty() && m.framesSent - m.untaken.front().second > FrameSlack));
        };
        if (!m.lockstepLeft) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockstepWaitMs);
            while (behind() && std::chrono::steady_clock::now() < deadline) {
                Read(out, WaitTellMs);
                if (m.connected && Clock::now() - m.lastSent >= std::chrono::milliseconds(WaitTellMs))
                    tell(ENET_PACKET_FLAG_UNSEQUENCED);
                Keep(out);
                // The peer may still lack this side's hello, and tells no frames until it has it.
                if (!m.ended) m.GreetAgain();
            }
            if (behind()) {
                m.lockstepLeft = true;
                m.untaken.clear();
                std::fprintf(stderr,
                             "match: the peer told no frame (or of no message taken) for %d ms; its frames no longer hold "
                             "this run's\n",
                             lockstepWaitMs);
            }
        }
    }
    return out;
}
// A game held still (a stopped process) past the link's time-out, between two reads of its link or inside one (a wait
// for the peer's frames, say): the peer let it go meanwhile, and what waits on the socket is as old as the hold. It is
// seen before anything else of the link runs again (ENet's clock, as old, would end the link first, and what waits would
// read as the peer heard now). True when it was.
bool NetworkLink::SeeHold(std::vector<MatchEvent>& out) {
    Impl& m = *impl_;
    const auto held = std::max(Clock::now() - m.lastServiced, m.stalled);
    m.stalled = {};
    if (!m.named || !m.connected || held < std::chrono::milliseconds(m.timeoutMs)) return false;
    AfterHold(out, std::chrono::duration<double>(held).count());
    return true;
}

// What the network brought within waitMs, handled; false once nothing came, or the link ended on a hold.
bool NetworkLink::Read(std::vector<MatchEvent>& out, int waitMs) {
    Impl& m = *impl_;
    if (SeeHold(out)) return false;
    ENetEvent event;
    const int got = m.Service(&event, waitMs);
    if (got > 0) Handle(out, &event);
    return !SeeHold(out) && got > 0;
}

// This side stood still for the time-out: the peer has let it go meanwhile (its link's time-out is this one's),
// and what it sent before is as old as the hold, no sign that it is still there. All of that is read first, for the
// peer's parting (ENet's own clock, as old, would end the link before it is read); without one, this side says that
// the other game heard nothing from it, and tells the peer (should it be there still) that the connection timed out.
void NetworkLink::AfterHold(std::vector<MatchEvent>& out, double heldSeconds) {
    Impl& m = *impl_;
    const int seconds = int(std::lround(m.timeoutMs / 1000.0));
    std::fprintf(stderr, "match: this game stood still for %.1f s, past the link's time-out (%d s)\n", heldSeconds, seconds);
    ApplyTimeout(m.peer, m.timeoutMs + int(heldSeconds * 1000));
    ENetEvent event;
    for (enet_uint32 before = m.host->totalReceivedPackets - 1; m.connected && m.host->totalReceivedPackets != before;) {
        before = m.host->totalReceivedPackets;
        while (m.connected && m.Service(&event, 0) > 0) Handle(out, &event);
    }
    if (!m.connected) return;  // the peer's parting came, or its leaving
    if (m.parting) return Parted(out);  // what it sent before its parting is lost
    m.PartNow(TimedOut);
    Lost(out, Parting{Parting::Why::HeardNothing, seconds}.Told());
}

// The waiting side's first connection to name itself is the match's peer; the others still unnamed are sent away.
void NetworkLink::Adopt(void* raw) {
    Impl& m = *impl_;
    auto* peer = static_cast<ENetPeer*>(raw);
    for (const auto& other : m.unnamed)
        if (other.first != peer) enet_peer_disconnect_now(other.first, InAMatch);
    m.unnamed.clear();
    std::erase_if(m.early, [peer](const auto& e) { return e.first != peer; });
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

void NetworkLink::Leave(const Parting& why) {
    Impl& m = *impl_;
    if (!m.host) return;
    // The parting says why itself, in case what went before it (the reason this side ends the match) is lost; the peer
    // takes that first, where it comes within LeaveWaitMs.
    if (m.peer && m.connected) m.Part(PartingData(why));
    enet_host_destroy(m.host);
    m.host = nullptr;
    m.peer = nullptr;
    m.connected = m.named = false;
    m.ended = true;
    m.early.clear();
    listening_ = false;
    if (m.dropped > 0) std::fprintf(stderr, "match: %lld messages from outside the match dropped\n", (long long)m.dropped);
}

}  // namespace Platform
