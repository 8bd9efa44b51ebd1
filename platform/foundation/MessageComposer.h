#pragma once
// Whether the device can send text messages. This machine has no messaging service: the answer is no unless a
// test says otherwise. Nothing is ever sent.
namespace Platform {

struct MessageComposer {
    static bool CanSendText();
    static void SetCanSendText(bool can);
};

}  // namespace Platform
