#pragma once
// One side's link to a two-player match: the peer's arrival (with its player id and name), its messages
// and its departure, polled once a frame on the main thread. Channel 0 carries the reliable, ordered mode,
// channel 1 the unreliable one. Only the match's one peer is heard: a link has exactly one peer, and
// nothing arrives from it before its hello has named it.
// Two kinds: over ENet (MatchNetwork.h) and an in-process pair for tests (MakeLoopbackPair).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

struct MatchEvent {
    enum class Kind { Connected, Data, Disconnected };
    Kind Type = Kind::Data;
    std::string PlayerId;  // the sender (Data), the peer (Connected, Disconnected)
    std::string Alias;     // Connected only
    std::vector<uint8_t> Bytes;
    std::string Reason;  // Disconnected only
    bool Reliable = true;  // Data: it came in the reliable mode
    double ReceivedAt = 0;  // Data: when the link took it, in Seconds
    bool Left = false;  // Disconnected only: the peer left on purpose (its parting said so), rather than being lost
};

// Why a side leaves the match. The peer hears it in its disconnection's reason. Over the network the parting goes on its
// own, said again until the peer answers that it took it or a short wait runs out (MatchNetwork.h): over a very lossy
// link it may still be lost, and the peer then hears a time-out instead.
struct Parting {
    enum class Why : uint8_t {
        Left,          // the player left
        TooSlow,       // this side found the connection too slow for a race
        HeardNothing,  // this side waited for the peer in vain, Seconds long
    };
    // The longest of the game's waits that can run out (a state's, 20 s at most: a race's limit scores the round, and
    // the intermission ends long before its own): a peer that says it waited longer than this and than the link's
    // time-out is not believed.
    static constexpr int32_t MostSeconds = 20;
    Why Reason = Why::Left;
    int32_t Seconds = 0;
    // The reason the peer is told, in the link's words ("the peer left", ...).
    std::string Told() const;
};

class MatchLink {
public:
    virtual ~MatchLink() = default;
    // False when there is no connected peer; nothing is sent then.
    virtual bool Send(const uint8_t* data, size_t size, bool reliable) = 0;
    // Everything that arrived since the last poll, in arrival order.
    virtual std::vector<MatchEvent> Poll() = 0;
    // Leaves the match; the peer hears a disconnection, for the reason given. Later sends fail, polls return nothing.
    virtual void Leave(const Parting& why) = 0;
    void Disconnect() { Leave({}); }
    virtual bool IsConnected() const = 0;
    // The link's clock, in seconds from some start: the steady clock, whatever the game's clock does.
    virtual double Seconds() const;
};

// Two links joined in this process: what one sends the other polls. A send on the unreliable channel is
// delivered too (nothing is lost in process). Inject puts bytes from any sender into a link's next poll,
// for tests of foreign or damaged messages.
class LoopbackLink : public MatchLink {
public:
    // A link that goes away leaves the match.
    ~LoopbackLink() override;
    bool Send(const uint8_t* data, size_t size, bool reliable) override;
    std::vector<MatchEvent> Poll() override;
    void Leave(const Parting& why) override;
    bool IsConnected() const override;

    void Inject(MatchEvent event) { inbox_.push_back(std::move(event)); }
    // Ends the link as a lost connection would (a time-out): both sides hear a disconnection.
    void Drop(const std::string& reason);
    // Sends seen, by channel (0 reliable, 1 unreliable).
    int64_t SentCount(int channel) const { return sent_[channel]; }
    // The pair's clock, which only the test moves (0 at first); a message is taken at the time of its poll.
    double Seconds() const override;
    void SetSeconds(double seconds);

private:
    friend std::pair<std::unique_ptr<LoopbackLink>, std::unique_ptr<LoopbackLink>> MakeLoopbackPair(
        const std::string&, const std::string&, const std::string&, const std::string&);
    struct Shared;
    std::shared_ptr<Shared> shared_;
    int side_ = 0;
    std::string selfId_;
    std::vector<MatchEvent> inbox_;
    int64_t sent_[2] = {0, 0};
};

// Both links start connected: each one's first poll reports the other's arrival.
std::pair<std::unique_ptr<LoopbackLink>, std::unique_ptr<LoopbackLink>> MakeLoopbackPair(
    const std::string& idA, const std::string& aliasA, const std::string& idB, const std::string& aliasB);

}  // namespace Platform
