#pragma once
// Conversions between the SDK's stored values and JSON: numbers keep their kind (whole numbers within 32 bits stay
// integers), dictionaries keep sorted keys, and what JSON cannot hold (dates, data, the SDK's own kinds, non-finite
// doubles) becomes null.
#include <nlohmann/json.hpp>

#include "sdk/data/VLValue.h"

namespace VLValueJson {

VLValue toValue(const nlohmann::json& json);
nlohmann::json toJson(const VLValue& value);
// A JSON object's members as a dictionary; anything else gives an empty one.
VLValue::Dictionary toDictionary(const nlohmann::json& json);

}  // namespace VLValueJson
