#pragma once
// The data objects of the page descriptions the SDK builds for its own dialogs, splash screens and popups:
// {"uitype": TYPE, "uidata": ELEMENT}. The theme manager wraps them into page descriptions; the session's theme
// service hands them on as they are.
#include <string>

#include <nlohmann/json.hpp>

namespace VLThemeDialogs {

nlohmann::json page(const std::string& type, const nlohmann::json& element);
nlohmann::json twoButtonDialog(const std::string& title, const std::string& body, const std::string& button1,
                               const std::string& button2);
nlohmann::json oneButtonDialog(const std::string& title, const std::string& body, const std::string& button1);
nlohmann::json splashDialog();
nlohmann::json popup(const std::string& title, const std::string& body);
nlohmann::json fullScreenSplash(bool pad, bool landscape);
nlohmann::json noConnection();

}  // namespace VLThemeDialogs
