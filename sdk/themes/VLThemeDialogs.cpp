/*
 * Builds the JSON for the SDK's own pages. Each builder fills an element and passes it to page(),
 * which puts the type beside it; noConnection() goes through oneButtonDialog() with fixed texts.
 */
#include "sdk/themes/VLThemeDialogs.h"

#include "sdk/data/VLJson.h"

namespace VLThemeDialogs {

VLJson page(const std::string& type, const VLJson& element) {
    return {{"uitype", type}, {"uidata", element}};
}

VLJson twoButtonDialog(const std::string& title, const std::string& body, const std::string& button1,
                               const std::string& button2) {
    // The type stands both outside and inside the element, so the two copies must be changed
    // together.
    return page("dialog_twobutton", {{"title", title}, {"body", body}, {"buttontext1", button1}, {"buttontext2", button2},
                                     {"type", "dialog_twobutton"}});
}

VLJson oneButtonDialog(const std::string& title, const std::string& body, const std::string& button1) {
    return page("dialog_onebutton", {{"title", title}, {"body", body}, {"buttontext1", button1}, {"type", "dialog_onebutton"}});
}

VLJson splashDialog() { return page("dialog_splash", {{"type", "dialog_splash"}}); }

VLJson popup(const std::string& title, const std::string& body) {
    return page("popup", {{"title", title}, {"body", body}, {"type", "popup"}});
}

VLJson fullScreenSplash(bool pad, bool landscape) {
    // The name doubles as the type: pad true and landscape false give ipad_splash_portrait.
    std::string name = std::string(pad ? "ipad_splash_" : "splash_") + (landscape ? "landscape" : "portrait");
    return page(name, {{"type", name}});
}

VLJson noConnection() {
    return oneButtonDialog("Internet Unavailable",
                           "\nYou are not currently connected to the Internet.\n\nPlease try again later.", "OK");
}

}  // namespace VLThemeDialogs
