#pragma once
// The result callback of the platform services: nothing for success, a number otherwise (-1 for a failure or a
// cancel, or a count).
#include <cstdint>
#include <functional>
#include <optional>

namespace ZellCore {

using ServiceCallback = std::function<void(std::optional<int32_t> result)>;

inline std::optional<int32_t> ServiceFailed() { return int32_t(-1); }
inline bool ServiceSucceeded(const std::optional<int32_t>& result) { return !result.has_value(); }

}  // namespace ZellCore
