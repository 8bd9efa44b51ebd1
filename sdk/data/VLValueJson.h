#pragma once
// Conversions between the SDK's stored values and JSON: numbers keep their kind (whole numbers within 32 bits stay
// integers), dictionaries keep sorted keys, and what JSON cannot hold (dates, data, the SDK's own kinds, non-finite
// doubles) becomes null. Text from outside (server answers, theme files) is parsed with a depth limit, and every
// conversion keeps the same limit: containers deeper than VLMaxNesting levels are cut to null, so nothing that
// walks the result can overflow the stack.
#include <optional>
#include <string_view>

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValue.h"

namespace VLValueJson {

// The text as JSON when it is JSON that nests no deeper than VLMaxNesting levels below its outermost value;
// nothing otherwise. Deeper text is refused while it is read, before any of it is built.
std::optional<VLJson> parse(std::string_view text);

VLValue toValue(const VLJson& json);
VLJson toJson(const VLValue& value);
// A JSON object's members as a dictionary; anything else gives an empty one.
VLValue::Dictionary toDictionary(const VLJson& json);
// Replaces every container whose elements would lie deeper than the given number of levels by null; answers how
// many were replaced.
size_t cutBelow(VLJson& json, int levels);

}  // namespace VLValueJson
