#include "services/Social/RatePrompt.h"

#include <cstdio>

#include "game/UI/Alerts/QBAlert.h"

namespace ZellCore::Social {

void RatePrompt::Show(const std::string& message) {
    ++shown;
    Quenby::UI::Alerts::QBAlert::ShowWithButton(
        [](int button) {
            if (button == 1) std::fprintf(stderr, "open URL: %s\n", StorePageAddress.c_str());
        },
        Title, message, LaterButton, std::string(RateButton));
}

}  // namespace ZellCore::Social
