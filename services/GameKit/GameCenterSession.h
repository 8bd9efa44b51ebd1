#pragma once
// The local player's sign-in to the game service: the display name and player id, and after each
// successful sign-in the scores and achievements still pending are sent again.
#include <functional>
#include <optional>
#include <string>

#include "services/ServiceCallback.h"

namespace ZellCore::Services {

class GameCenterSession {
public:
    // The display name before sign-in and after a failed one.
    static constexpr const char* DefaultName = "You";

    // Creates the two pending queues when the store lacks them, then signs in; the latest request's callback
    // runs at each answer, later, before the attempt counts as finished.
    static void SignIn(ServiceCallback callback);
    // Another player's display name, or nothing, to the latest request's callback.
    static void LoadDisplayName(const std::string& playerId, std::function<void(std::optional<std::string>)> callback);

    static bool SignedIn() { return signedIn; }
    static bool AttemptFinished() { return attemptFinished; }
    static const std::string& DisplayName() { return displayName; }
    static const std::string& PlayerId() { return playerId; }
    static void SetSignedIn(bool on) { signedIn = on; }
    static void SetAttemptFinished(bool on) { attemptFinished = on; }
    static void SetDisplayName(std::string name) { displayName = std::move(name); }
    static void SetPlayerId(std::string id) { playerId = std::move(id); }
    // Back to the state before the first sign-in (tests, restarts).
    static void Reset();

private:
    static inline bool signedIn = false;
    static inline bool attemptFinished = false;
    static inline std::string displayName = DefaultName;
    static inline std::string playerId;
    static inline ServiceCallback signInCallback;
    static inline std::function<void(std::optional<std::string>)> nameCallback;
};

}  // namespace ZellCore::Services
