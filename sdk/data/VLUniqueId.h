#pragma once
// The application-instance user id: one random UUID string. A decoded id may lack its string; the session then
// treats it as absent and makes a new one.
#include <optional>
#include <string>

class VLUniqueId {
public:
    // A fresh identifier.
    VLUniqueId();
    explicit VLUniqueId(std::string uid) : uniqueId_(std::move(uid)) {}
    // Decoded from an archive: the identifier as stored, or none.
    static VLUniqueId Decoded(std::optional<std::string> uid);

    void createUniqueId();
    // Empty when the identifier is missing.
    const std::string& uid() const { return uniqueId_; }
    bool hasId() const { return !uniqueId_.empty(); }
    void setUniqueId(std::string uid) { uniqueId_ = std::move(uid); }

    bool operator==(const VLUniqueId&) const = default;

private:
    struct NoId {};
    explicit VLUniqueId(NoId) {}
    std::string uniqueId_;
};
