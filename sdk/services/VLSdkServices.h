#pragma once
// Puts the SDK's own analytics session and game-service integration into the session's services (the server
// protocol and the views fill theirs); without a game service set, the platform's shared one.
void VLInstallSdkServices();
