#pragma once
// A server page description (data type 2): a grouped or plain table of element rows, a tab bar, or one top-level
// element, with cache-control and UI-control words tested as substrings. Group and item lists are edited in
// place in the shared data object. Readers check every index and kind and answer nothing when they do not hold.
#include <optional>
#include <string>
#include <vector>

#include "sdk/protocol/VLAbstractServerData.h"

class VLUIDescription : public VLAbstractServerData {
public:
    VLUIDescription(const std::string& url, int priority, int subPriority, int viewType = 1);
    std::string className() const override { return "VLUIDescription"; }

    int numberOfGroups() const;
    std::optional<std::string> titleForGroup(int group) const;
    int itemsInGroup(int group) const;
    std::optional<VLJson> elementForItem(int item, int group) const;
    std::optional<std::string> elementTypeForItem(int item, int group) const;
    int numberOfTabs() const;
    std::optional<VLJson> elementForTab(int tab) const;
    std::optional<VLJson> flatUIElement() const;
    std::optional<std::string> viewTitle() const;
    int uiType() const;
    int uiTypeAsTableViewStyle() const;
    std::optional<VLJson> eventDictionary() const;
    bool hasEventDictionary() const;

    bool isCacheControlInitial() const;
    bool isCacheControlMutable() const;
    bool isCacheControlNoCache() const;
    bool isCacheControlUpdateGlobalNav() const;
    bool isCacheControlUpdatePlayerData() const;
    bool isCacheControlSwitchedUser() const;
    bool isCacheControlViewStackUseRedirect() const;
    bool isCacheControlRetainPostData() const;
    bool isUIControlOpen() const;
    bool isUIControlClosed() const;

    bool containsActivateUi() const;
    std::optional<VLJson> uiElementForRedirect() const;
    static bool isActivateUiLink(const std::string& href);

    void removeElementForItem(int item, int group);
    void insertElement(const VLJson& element, unsigned index, int group);

    // ---- prefetch ----
    void queuePrefetchItemsWithBasePriority(int base);
    std::optional<std::vector<std::string>> queuePrefetchImageUrls();
    void queuePrefetchImageUrlByRowIndex(int row);
    bool prefetchImageUrl(const std::optional<std::string>& url, int priorityIndex);

private:
    VLJson* data() const;
    // The groups array, or null (silent when there is no data).
    VLJson* groups() const;
    // The group's items array, or null.
    VLJson* itemsOf(int group, const char* op) const;
    bool cacheWord(const char* word, const char* op) const;
    bool uiWord(const char* word) const;
    // Every element of every group, in order.
    std::vector<const VLJson*> allElements() const;
};
