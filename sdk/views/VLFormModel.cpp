/*
 * Turns a form model into its post body or a log line free of field values, and sorts row types by
 * exact, case-sensitive name.
 */
#include "sdk/views/VLFormModel.h"

#include "sdk/data/VLJson.h"

#include <cstdio>

#include "sdk/data/VLValueJson.h"

namespace VLForm {

std::string jsonText(const VLValue::Dictionary& form) { return VLValueJson::toJson(VLValue(form)).dump(); }

std::string logDescription(const VLValue::Dictionary* form) {
    char text[64];
    // A null form is logged with 0 fields instead of being dereferenced.
    std::snprintf(text, sizeof text, "%p (%zu fields)", static_cast<const void*>(form), form ? form->size() : size_t(0));
    return text;
}

bool isSwitchType(const std::string& type) {
    return type == "form_switch" || type == "form_switchwithimage" || type == "form_switchpicturetwoline" ||
           type == "form_switchpicturetwoline_disc";
}

// Password rows count as text too, so code treating them differently must also ask isPasswordType.
bool isTextType(const std::string& type) { return type == "form_textinput" || type == "form_passwordinput"; }

bool isPasswordType(const std::string& type) { return type == "form_passwordinput"; }

}  // namespace VLForm
