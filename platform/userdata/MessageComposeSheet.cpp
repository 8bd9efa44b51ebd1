/*
 * Completes a message composer without sending: Present fixes the result at once, then the run
 * loop callback records the message and reports it.
 */
#include "platform/userdata/MessageComposeSheet.h"

#include "platform/foundation/MessageComposer.h"
#include "platform/host/RunLoop.h"

namespace Platform {

namespace {
int nextResult = MessageComposeSheet::Sent;
std::vector<MessageComposeSheet::Message>& composed() {
    static std::vector<MessageComposeSheet::Message> list;
    return list;
}
}  // namespace

bool MessageComposeSheet::Present(const std::string& body, const std::vector<std::string>& recipients, std::function<void(int)> done) {
    if (!MessageComposer::CanSendText()) return false;
    // The set result serves one presentation. A refused one returns earlier and leaves it for the
    // next.
    int result = nextResult;
    nextResult = Sent;
    RunLoop::Main().PerformAfter(0, [body, recipients, result, done = std::move(done)] {
        // Recorded before done runs, so the callback already finds its message in Composed.
        composed().push_back({body, recipients, result});
        done(result);
    });
    return true;
}

void MessageComposeSheet::SetNextResult(int result) { nextResult = result; }
const std::vector<MessageComposeSheet::Message>& MessageComposeSheet::Composed() { return composed(); }
void MessageComposeSheet::Reset() {
    composed().clear();
    nextResult = Sent;
}

}  // namespace Platform
