/*
 * Joins the rounded number and the suffix directly, with no space between.
 */
#include "game/UI/HudText.h"

#include "engine/Utilities/RoundedText.h"

namespace ZellCore::UI {

std::string FormatTime(float seconds, int decimals) {
    return Quenby::Utilities::RoundedText(seconds, decimals) + TimeUnitSuffix;
}

}  // namespace ZellCore::UI
