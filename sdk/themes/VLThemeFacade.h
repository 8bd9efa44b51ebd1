#pragma once
// The theme manager's operations the session core's theme service forwards, reachable without the theme manager's
// header (the session core's dialog dictionary type shares its name with the page description class).
#include <optional>
#include <string>

#include "sdk/data/VLJson.h"

namespace VLThemeFacade {

std::optional<std::string> setCurrentTheme(const std::string& name);
bool validateTheme(std::string& errorDescription);
std::optional<VLJson> getSkinDescription(const std::string& name, bool reportErrors);
void replaceSkinDescription(const std::string& name, const VLJson& description);
std::optional<std::string> themeCapsString();

}  // namespace VLThemeFacade
