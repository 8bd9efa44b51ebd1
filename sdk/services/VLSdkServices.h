#pragma once
// Puts the SDK's own analytics session, game-service integration and store handling into the session's services (the server
// protocol and the views fill theirs); without a game service set, the platform's shared one.
void VLInstallSdkServices();

// Everything the SDK needs in this program: the server protocol and theming, the SDK's own services, its fetch calls over
// the fetch manager and its store calls over the platform's store (each where none is set yet). The game calls it as its
// online services start, before it opens an SDK session.
void VLInstallAllServices();
