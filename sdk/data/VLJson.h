#pragma once
// The SDK's JSON node, declared only: headers name it by reference, pointer or in declarations, and keep one by
// value through VLJsonHolder, so that only the sources that read or build JSON include the library itself.
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

using VLJson = nlohmann::json;

// A JSON node kept by value where only its declaration is seen. It is empty or holds one node, as an optional does:
// copies copy the node, and reading an empty holder is the caller's error.
class VLJsonHolder {
public:
    VLJsonHolder();
    VLJsonHolder(std::nullopt_t);
    VLJsonHolder(const VLJson& value);
    VLJsonHolder(VLJson&& value);
    VLJsonHolder(const std::optional<VLJson>& value);
    VLJsonHolder(const VLJsonHolder& other);
    VLJsonHolder(VLJsonHolder&& other) noexcept;
    VLJsonHolder& operator=(const VLJsonHolder& other);
    VLJsonHolder& operator=(VLJsonHolder&& other) noexcept;
    ~VLJsonHolder();

    bool has_value() const { return node_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const VLJson& operator*() const { return *node_; }
    VLJson& operator*() { return *node_; }
    const VLJson* operator->() const { return node_.get(); }
    VLJson* operator->() { return node_.get(); }
    // The node, or null when empty.
    const VLJson* get() const { return node_.get(); }
    // A copy as an optional.
    std::optional<VLJson> optional() const;
    void reset();

private:
    std::unique_ptr<VLJson> node_;
};
