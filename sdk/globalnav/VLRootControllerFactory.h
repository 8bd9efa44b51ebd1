#pragma once
// The session's full-edition root controller: on a phone the global navigation controller, on a tablet whatever
// the tablet side puts into VLPadRootControllerMaker() (without it, a logged refusal and no controller).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/session/VLServices.h"

// The tablet's maker of the root controller (empty until the tablet side fills it).
std::function<std::unique_ptr<VLRootController>(const std::string& tab, const std::optional<std::string>& url, bool loginRequired)>&
VLPadRootControllerMaker();

class VLGlobalNavController;
// The phone's controller behind a root controller this factory made, else nullptr.
VLGlobalNavController* VLGlobalNavControllerOf(VLRootController* root);

// Puts the root controller factory into the session's services (where none is set yet).
void VLInstallRootControllerFactory();
