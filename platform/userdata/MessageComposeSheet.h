#pragma once
// The text-message composer stand-in: this machine sends no messages. A presented composer keeps the body and
// recipients it was given and, on a later turn of the main run loop, completes as sent (or as a test says:
// cancelled or failed); each composed message is recorded with its result. It cannot be presented when the
// device cannot send text messages (MessageComposer::CanSendText).
#include <functional>
#include <string>
#include <vector>

namespace Platform {

class MessageComposeSheet {
public:
    // The platform's result numbers.
    enum Result : int { Cancelled = 0, Sent = 1, Failed = 2 };
    struct Message {
        std::string Body;
        std::vector<std::string> Recipients;
        int Result = Sent;
    };

    // False (nothing presented) when messages cannot be sent.
    static bool Present(const std::string& body, const std::vector<std::string>& recipients, std::function<void(int result)> done);
    // How the next composer completes (Sent unless set).
    static void SetNextResult(int result);
    static const std::vector<Message>& Composed();
    static void Reset();
};

}  // namespace Platform
