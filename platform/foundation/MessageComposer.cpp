/*
 * Keeps one process-wide atomic flag, so different threads may set and read it.
 */
#include "platform/foundation/MessageComposer.h"

#include <atomic>

namespace Platform {
namespace {
std::atomic<bool> g_canSendText{false};
}

bool MessageComposer::CanSendText() { return g_canSendText.load(); }
void MessageComposer::SetCanSendText(bool can) { g_canSendText.store(can); }

}  // namespace Platform
