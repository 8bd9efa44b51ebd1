#pragma once
// The data objects of the page descriptions the SDK builds for its own dialogs, splash screens and popups:
// {"uitype": TYPE, "uidata": ELEMENT}. The theme manager wraps them into page descriptions; the session's theme
// service hands them on as they are.
#include <string>

#include "sdk/data/VLJson.h"

namespace VLThemeDialogs {

VLJson page(const std::string& type, const VLJson& element);
VLJson twoButtonDialog(const std::string& title, const std::string& body, const std::string& button1,
                               const std::string& button2);
VLJson oneButtonDialog(const std::string& title, const std::string& body, const std::string& button1);
VLJson splashDialog();
VLJson popup(const std::string& title, const std::string& body);
VLJson fullScreenSplash(bool pad, bool landscape);
VLJson noConnection();

}  // namespace VLThemeDialogs
