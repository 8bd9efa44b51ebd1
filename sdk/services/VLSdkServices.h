#pragma once
// Puts the SDK's own analytics session, game-service integration and store handling into the session's services (the server
// protocol and the views fill theirs); without a game service set, the platform's shared one.
void VLInstallSdkServices();
