#pragma once
// The result callback of the platform services: an empty value for success, a boxed -1 (int32) for
// failure or cancellation.
#include <any>
#include <cstdint>
#include <functional>

namespace ZellCore {

using ServiceCallback = std::function<void(std::any)>;

inline std::any ServiceFailed() { return std::any(int32_t(-1)); }
inline bool ServiceSucceeded(const std::any& result) { return !result.has_value(); }

}  // namespace ZellCore
