/*
 * Declares the adapter that implements the VLServiceFetch interface, so that callers can work
 * against the interface alone.
 */
#pragma once
// The SDK services' fetch calls over the server protocol's fetch manager.
#include "sdk/services/VLServiceNetwork.h"

class VLFetchAdapter : public VLServiceFetch {
public:
    // Handed out untyped: it serves to match a sender, not to call it.
    const void* notificationSender() const override;
    void queueForFetch(VLServerDataType type, const std::string& url, int priority, int subPriority) override;
    std::optional<Held> serverDataForURL(const std::string& url) override;
    void clearUrlFromCache(const std::string& url) override;
    void queueUIDescriptionForPost(const std::string& url, int priority, int subPriority, const std::string& body) override;
    // Returns how many entries were removed: 5 before and 3 after gives 2.
    int removeFromTemporaryCache(const std::function<bool(VLServerDataType, const std::string&)>& pick) override;
};
