#pragma once
// A page's form model: form id to value (the number 0 or 1 for a switch row, a string for a text or password row,
// and the collections a form action adds), one object shared by the page's container, its page controller and
// every skinned view of the page. Its values may hold what the user typed, passwords included: the log only ever
// names a form model by its address and field count, never its values or the body made from them.
#include <memory>
#include <string>

#include "sdk/data/VLValue.h"

using VLFormModel = std::shared_ptr<VLValue::Dictionary>;

namespace VLForm {

inline VLFormModel makeFormModel() { return std::make_shared<VLValue::Dictionary>(); }
// The form model as JSON text (sorted keys), the body of a form post.
std::string jsonText(const VLValue::Dictionary& form);
// What the log may say of a form model.
std::string logDescription(const VLValue::Dictionary* form);

bool isSwitchType(const std::string& type);
bool isTextType(const std::string& type);
bool isPasswordType(const std::string& type);

}  // namespace VLForm
