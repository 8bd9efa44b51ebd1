#pragma once
// A service's answer: nothing for success, a number otherwise (-1 a failure, or a count).
#include <cstdint>
#include <functional>
#include <optional>

namespace ZellCore {

using ServiceCallback = std::function<void(std::optional<int32_t> result)>;

}  // namespace ZellCore
