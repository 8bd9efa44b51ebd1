// The session singleton, which the theme manager's device questions may have made, goes with each test (the
// session core's headers cannot share a file with the page description class).
#include "sdk/session/VLPrivateSession.h"

void ReleaseSdkSession() { VLPrivateSession::releaseSharedInstance(); }
