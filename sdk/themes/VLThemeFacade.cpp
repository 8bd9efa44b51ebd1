/*
 * Forwards theme calls one to one to the VLTheming singleton, so callers need only JSON and
 * standard types.
 */
#include "sdk/themes/VLThemeFacade.h"

#include "sdk/data/VLJson.h"

#include "sdk/themes/VLTheming.h"

namespace VLThemeFacade {

std::optional<std::string> setCurrentTheme(const std::string& name) { return VLTheming::sharedInstance().setCurrentTheme(name); }

bool validateTheme(std::string& errorDescription) {
    VLThemeError e;
    bool ok = VLTheming::sharedInstance().validateTheme(&e);
    // Written only on failure, so on success the caller's string keeps what it held; the error's
    // code and file path are dropped here.
    if (!ok) errorDescription = e.description;
    return ok;
}

std::optional<VLJson> getSkinDescription(const std::string& name, bool reportErrors) {
    return VLTheming::sharedInstance().getSkinDescription(name, reportErrors);
}

void replaceSkinDescription(const std::string& name, const VLJson& description) {
    VLTheming::sharedInstance().replaceSkinDescription(name, description);
}

std::optional<std::string> themeCapsString() { return VLTheming::sharedInstance().themeCapsString(); }

}  // namespace VLThemeFacade
