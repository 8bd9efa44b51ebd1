#pragma once
// The match transport over ENet. Searching on one machine needs no address: the first instance that
// searches binds the well-known loopback UDP port and waits for one peer; the next one finds the port
// taken and connects to it. Another address (--match-address HOST:PORT, a machine on the LAN) works the
// same way: where it is this machine's, the search binds it, else it connects to it.
// Each side's first message, on a control channel (2), names it: a fixed word, its player group, its player
// id and its display name; the link is connected from then on. A side says it again, unsequenced, every quarter
// second until the peer sends anything else (which it does only once it has the hello): a lost hello is made up
// within the hello wait. Only searches of one player group meet: the side that waits at the address turns away a
// peer of another group and waits on, the other side's search ends. The waiting side holds a few connections at
// once until one names itself; one that says nothing within HelloWaitMs is let go (told reliably, so that it hears
// why), and once a match is made every further connection is sent away; the connecting side
// likewise gives up on a waiting side that does not say who it is. What the peer sends before its hello (on
// channels 0 and 1, which ENet does not order with the control channel) is kept and delivered after its arrival.
// Channel 0 is reliable and ordered, channel 1 unreliable (and never throttled).
// A peer silent for TimeoutMs is lost: the link keeps its own clock of the peer's silence (each side that has sent
// nothing for half a second says it is there on the control channel), so a peer gone is reported within the time-out
// plus a poll, and a stall shorter than it never ends the match; ENet's own time-out, three times that (its least and
// its most), is a backstop that a peer still heard never meets first.
// Headless runs each step a virtual clock as fast as they can; two of them in one match are held within a
// few frames of each other (Lockstep): each poll tells the peer its frame count, and how many of the peer's reliable
// messages it has taken (also unsequenced, never held behind a message still to come: a lost count is made up for by
// the next, and a side that waits says its own again every few milliseconds) and, when the peer is too far behind, or
// has not taken a reliable message this side sent a few frames ago, waits for it (a wall-clock wait, at most
// LockstepWaitMs, a second longer than the link's time-out: a
// stalled peer holds this side until it comes back or is lost, so no time passes here meanwhile). A peer that lets
// one wait run out is not waited for again (a log line says so): its frames no longer hold this side's.
// A side that leaves says why in its parting, on the control channel, unsequenced, every 20 ms until the peer answers
// that it took it (a few times over, and with ENet's disconnection), or LeaveWaitMs pass: the leaving game's frames
// stand still that long at most, about a tenth of a second on a link that loses a fifth of its datagrams. Each datagram
// has its own chance, so there a parting is not heard only when all of its dozen or so are lost, where ENet's own
// disconnection (sent again on its doubling timer, and, with reliable messages still on the way, only once, as the
// host went) was lost in nearly half the leavings over a link with a 20 ms round trip. The parting tells how many
// reliable messages went before it: the peer takes those first (ENet sends a lost one again while the leaving side
// waits) and the parting once they came, or LeaveWaitMs after it came. No disconnection of ENet's follows it: a peer
// held still meanwhile would read one with what waits for it, and ENet drops what comes with a disconnection. A side
// that lets a silent peer go tells it why a few times at once.
// A parting is shown only where it can be true: a search's reasons (another player group, a match already made, a
// hello not heard in time) while the peer has shown nothing of having this side's hello; a race's (too slow, heard
// nothing for a wait of the game's, no longer than Parting::MostSeconds or the time-out) only after; anything else,
// forged or garbled, reads as the peer leaving.
// A side held still (a stopped process, a frame as long) for the time-out has been let go by its peer meanwhile, though
// what the peer sent before it did waits on the socket and reads as fresh: on its next poll it reads all that waits, for
// the peer's parting, and without one says in its own words that the other game heard nothing from it, at once, rather
// than race on against what is left of the peer. Both sides of a match have one time-out (TimeoutMs).
// What it does not do: no NAT traversal, no following a peer whose address or port changes mid-match (ENet knows a peer
// by its address: a datagram from another is another host's, and taking it for the peer's would let anyone who can
// guess the few bits of ENet's header take the match over), no more than two players.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/match/MatchAddress.h"
#include "platform/match/MatchLink.h"

namespace Platform {

class NetworkLink : public MatchLink {
public:
    static constexpr const char* HelloWord = "zell-match/3";
    static constexpr int FrameSlack = 8;
    // How long the other player may be silent before the link is lost: 30 s, short enough that a player whose opponent
    // has really gone is told within half a minute. (The race session's own waits, 15 s in most of its states, may end
    // the match sooner.)
    static constexpr int TimeoutMs = 30000;
    static constexpr int LockstepWaitMs = TimeoutMs + 1000;
    // How long a side waits for the other's hello once connected: a hello lost on a poor link is sent again by ENet
    // until this runs out.
    static constexpr int HelloWaitMs = 10000;
    static constexpr size_t MaxMessageBytes = 1024;

    // Binds the address and waits, or connects to it when it is taken. Nothing (with a message in error)
    // when neither works.
    static std::unique_ptr<NetworkLink> Search(const MatchAddress& address, const std::string& playerId,
                                               const std::string& alias, int32_t playerGroup, std::string& error);
    ~NetworkLink() override;

    bool Send(const uint8_t* data, size_t size, bool reliable) override;
    std::vector<MatchEvent> Poll() override;
    void Leave(const Parting& why) override;
    bool IsConnected() const override;

    bool IsWaiting() const { return listening_; }  // bound the address and waits for a peer
    static void SetLockstep(bool on);  // on in headless runs
    static void SetLockstepWait(int milliseconds);  // LockstepWaitMs unless set (tests)
    static void SetHelloWait(int milliseconds);  // HelloWaitMs unless set (tests)
    static void SetTimeout(int milliseconds);  // TimeoutMs unless set (tests); for the links searched after it
    // Frames are held to the peer's: lockstep is on and the peer has not let a wait run out.
    bool InLockstep() const;

private:
    struct Impl;
    struct Hello {
        std::string group, id, alias;
    };
    explicit NetworkLink(std::unique_ptr<Impl> impl);
    static std::optional<Hello> ParseHello(const std::string& text);
    // What comes from the network, one function a kind (events and peers are ENet's).
    void Handle(std::vector<MatchEvent>& out, void* event);
    void Connected(void* peer);
    void Received(std::vector<MatchEvent>& out, void* event);
    void TakeHello(std::vector<MatchEvent>& out, void* peer, const Hello& hello, bool fromUnnamed);
    void HelloAgain(void* peer);
    void TakeFrameCount(const std::string& text);
    void TakeData(std::vector<MatchEvent>& out, void* event);
    void Departed(std::vector<MatchEvent>& out, void* peer, uint32_t data);
    void TakeParting(std::vector<MatchEvent>& out, const std::string& text);
    void Parted(std::vector<MatchEvent>& out);
    void AfterHold(std::vector<MatchEvent>& out, double heldSeconds);
    // A hold past the link's time-out, wherever the game stood still: seen as soon as it runs again.
    bool SeeHold(std::vector<MatchEvent>& out);
    // One read of the link, waiting up to waitMs for what comes, with what came handled.
    bool Read(std::vector<MatchEvent>& out, int waitMs);
    // What a parting's data says, where it can be true (see above); the peer leaving otherwise.
    struct Told {
        std::string reason;
        bool left = false;  // the peer left on purpose
    };
    Told PartingReason(uint32_t data) const;
    void Lost(std::vector<MatchEvent>& out, const std::string& reason, bool left = false);
    void Keep(std::vector<MatchEvent>& out);
    void Adopt(void* peer);
    void TurnAway(std::vector<MatchEvent>& out, void* peer);
    std::unique_ptr<Impl> impl_;
    bool listening_ = false;
};

}  // namespace Platform
