/*
 * Gives typed access to a page description: groups of items, tabs, a title, an event and words
 * that steer caching and display. Lookups start from the main data dictionary and narrow down
 * through groups to the items of one group, with a bounds check before an index is used. The
 * public readers hand out copies or plain numbers, while the internal helpers return pointers into
 * the live JSON tree, which is how inserting and removing items changes the page in place. Missing
 * or badly shaped data leads to an empty result, 0 or false instead of an exception, often with a
 * log line naming the operation.
 */
#include "sdk/protocol/VLUIDescription.h"

#include "sdk/data/VLJson.h"

#include "sdk/core/VLLog.h"

namespace {
constexpr const char* GroupsKey = "groups";
constexpr const char* ItemsKey = "items";
constexpr const char* TabsKey = "tabs";
}  // namespace

VLUIDescription::VLUIDescription(const std::string& url, int priority, int subPriority, int viewType) {
    set_url(url);
    // The two priorities are added in 64 bits so that the addition cannot overflow int; the sum is
    // then narrowed to 32 bits. Priority 100 with sub-priority 5 gives 105.
    set_fetchPriority(int32_t(int64_t(priority) + subPriority));
    set_dataType(2);
    set_uiViewType(viewType);
}

// The root of the lookups below; null when there is no dictionary or it is not an object. The
// pointer is borrowed and writable although the method is const, so a write through it changes the
// stored page.
VLJson* VLUIDescription::data() const {
    auto& d = _mainDataDictionary();
    return d && d->is_object() ? d.get() : nullptr;
}

VLJson* VLUIDescription::groups() const {
    VLJson* d = data();
    if (!d) return nullptr;
    auto it = d->find(GroupsKey);
    // A "groups" value that is not an array is treated like a missing one. The address is that of
    // the element inside the tree, not of a copy.
    return it != d->end() && it->is_array() ? &*it : nullptr;
}

int VLUIDescription::numberOfGroups() const {
    // A page without data yet is silently empty; the log line is kept for data that came without a
    // groups array.
    if (!data()) return 0;
    VLJson* g = groups();
    if (!g) {
        VLLog("[VLUIDescription] no groups in numberOfGroups");
        return 0;
    }
    return int(g->size());
}

std::optional<std::string> VLUIDescription::titleForGroup(int group) const {
    VLJson* g = groups();
    if (!g) return std::nullopt;
    // The test for negatives comes first, so the cast to size_t sees only values it can hold.
    if (group < 0 || size_t(group) >= g->size()) {
        VLLog("[VLUIDescription] titleForGroup out of bounds");
        return std::nullopt;
    }
    const VLJson& entry = (*g)[size_t(group)];
    if (!entry.is_object()) {
        VLLog("[VLUIDescription] no group in titleForGroup %d", group);
        return std::nullopt;
    }
    const std::string* t = VLJsonRead::string(&entry, "title");
    return t ? std::optional<std::string>(*t) : std::nullopt;
}

// Finds the items array of one group for reading or editing; op is the caller's name for the log.
// A group without an items array returns null with no log line, so callers must test the pointer
// even for a valid group.
VLJson* VLUIDescription::itemsOf(int group, const char* op) const {
    VLJson* g = groups();
    if (!g) {
        if (data()) VLLog("[VLUIDescription] no groups on %s", op);
        return nullptr;
    }
    if (group < 0 || size_t(group) >= g->size()) {
        VLLog("[VLUIDescription] %s out of bounds (group)", op);
        return nullptr;
    }
    VLJson& entry = (*g)[size_t(group)];
    if (!entry.is_object()) {
        VLLog("[VLUIDescription] no group in %s %d", op, group);
        return nullptr;
    }
    auto it = entry.find(ItemsKey);
    return it != entry.end() && it->is_array() ? &*it : nullptr;
}

int VLUIDescription::itemsInGroup(int group) const {
    VLJson* g = groups();
    if (!g) return 0;
    // These checks come before itemsOf, which makes the same ones, so a bad group is logged here
    // and itemsOf is reached only with a group that exists and is an object.
    if (group < 0 || size_t(group) >= g->size()) {
        VLLog("[VLUIDescription] itemsInGroup out of bounds");
        return 0;
    }
    if (!(*g)[size_t(group)].is_object()) {
        VLLog("[VLUIDescription] no group in itemsInGroup %d", group);
        return 0;
    }
    VLJson* items = itemsOf(group, "itemsInGroup");
    return items ? int(items->size()) : 0;
}

// The item index comes before the group index, the reverse of the nesting in the data. The element
// is returned as a copy, so editing it leaves the page unchanged; insertElement and
// removeElementForItem are the way to change it.
std::optional<VLJson> VLUIDescription::elementForItem(int item, int group) const {
    if (!data()) {
        VLLog("[VLUIDescription] no main dictionary on elementForItem");
        return std::nullopt;
    }
    VLJson* items = itemsOf(group, "elementForItem");
    if (!items) return std::nullopt;
    if (item < 0 || size_t(item) >= items->size()) {
        VLLog("[VLUIDescription] elementForItem out of bounds (item)");
        return std::nullopt;
    }
    return (*items)[size_t(item)];
}

std::optional<std::string> VLUIDescription::elementTypeForItem(int item, int group) const {
    if (!data()) {
        VLLog("[VLUIDescription] no main dictionary on elementTypeForItem");
        return std::nullopt;
    }
    VLJson* items = itemsOf(group, "elementTypeForItem");
    if (!items) return std::nullopt;
    if (item < 0 || size_t(item) >= items->size()) {
        VLLog("[VLUIDescription] elementTypeForItem out of bounds (item)");
        return std::nullopt;
    }
    // An element without a string under "type" gives an empty result without a log line of its
    // own.
    const std::string* t = VLJsonRead::string(&(*items)[size_t(item)], "type");
    return t ? std::optional<std::string>(*t) : std::nullopt;
}

int VLUIDescription::numberOfTabs() const {
    VLJson* d = data();
    if (!d) {
        VLLog("[VLUIDescription] no main dictionary on numberOfTabs");
        return 0;
    }
    const VLJson* tabs = VLJsonRead::member(d, TabsKey);
    if (!tabs || !tabs->is_array()) {
        VLLog("[VLUIDescription] no tabs in numberOfTabs");
        return 0;
    }
    return int(tabs->size());
}

std::optional<VLJson> VLUIDescription::elementForTab(int tab) const {
    VLJson* d = data();
    const VLJson* tabs = VLJsonRead::member(d, TabsKey);
    // No tabs array and a tab number outside it end the same way, with one shared log line. With
    // two tabs, 0 and 1 are valid.
    if (!tabs || !tabs->is_array() || tab < 0 || size_t(tab) >= tabs->size()) {
        VLLog("[VLUIDescription] no tab %d in elementForTab", tab);
        return std::nullopt;
    }
    return (*tabs)[size_t(tab)];
}

std::optional<VLJson> VLUIDescription::flatUIElement() const {
    VLJson* d = data();
    if (!d) {
        VLLog("[VLUIDescription] no main dictionary on flatUIElement");
        return std::nullopt;
    }
    const VLJson* e = VLJsonRead::member(d, "uidata");
    // The kind is not checked, so the caller may get something other than an object.
    return e ? std::optional<VLJson>(*e) : std::nullopt;
}

std::optional<std::string> VLUIDescription::viewTitle() const {
    const std::string* t = VLJsonRead::string(data(), "title");
    return t ? std::optional<std::string>(*t) : std::nullopt;
}

// Maps the page's type word to 1, 2 or 3. The match is exact and case-sensitive, and 0 covers
// missing data, a missing word and an unknown one; the unknown word is not logged.
int VLUIDescription::uiType() const {
    VLJson* d = data();
    if (!d) {
        VLLog("[VLUIDescription] no main dictionary on uiType");
        return 0;
    }
    const std::string* t = VLJsonRead::string(d, "uitype");
    if (!t) {
        VLLog("[VLUIDescription] no ui type in dict on uiType");
        return 0;
    }
    if (*t == "groupedtable") return 1;
    if (*t == "plaintable") return 2;
    if (*t == "toplevel") return 3;
    return 0;
}

int VLUIDescription::uiTypeAsTableViewStyle() const {
    int t = uiType();
    // UIKit numbers its table styles plain 0 and grouped 1, so 2 from uiType becomes 0 and 1 stays
    // 1. Types 0 and 3 are no tables; they are logged and also return 0, so the result alone does
    // not show that the type was unfit.
    if (t == 2) return 0;
    if (t == 1) return 1;
    VLLog("[VLUIDescription] invalid view type on uiTypeAsTableViewStyle");
    return 0;
}

bool VLUIDescription::hasEventDictionary() const { return eventDictionary().has_value(); }

std::optional<VLJson> VLUIDescription::eventDictionary() const {
    const VLJson* e = VLJsonRead::member(data(), "event");
    return e && e->is_object() ? std::optional<VLJson>(*e) : std::nullopt;
}

// The cache string can carry several words at once, and a word counts wherever it occurs in it:
// "mutable,update_global_nav" answers true for both. The search is by substring and
// case-sensitive. Data without a cache string is logged and reads as false.
bool VLUIDescription::cacheWord(const char* word, const char* op) const {
    VLJson* d = data();
    if (!d) return false;
    const std::string* c = VLJsonRead::string(d, "cache");
    if (!c) {
        VLLog("[VLUIDescription] no cache control in dict on %s", op);
        return false;
    }
    return c->find(word) != std::string::npos;
}

bool VLUIDescription::isCacheControlInitial() const { return cacheWord("basedata", "isCacheControlInitial"); }
bool VLUIDescription::isCacheControlMutable() const {
    // Without a cache string a single call is made, so the missing entry is logged once; the line
    // below would log it twice, as its first call returns false.
    if (!data() || !VLJsonRead::string(data(), "cache")) return cacheWord("mutable", "isCacheControlMutable");
    // A page marked "no_cache" counts as mutable too.
    return cacheWord("mutable", "isCacheControlMutable") || cacheWord("no_cache", "isCacheControlMutable");
}
bool VLUIDescription::isCacheControlNoCache() const { return cacheWord("no_cache", "isCacheControlNoCache"); }
bool VLUIDescription::isCacheControlUpdateGlobalNav() const {
    return cacheWord("update_global_nav", "isCacheControlUpdateGlobalNav");
}
bool VLUIDescription::isCacheControlUpdatePlayerData() const {
    return cacheWord("update_user_data", "isCacheControlUpdatePlayerData");
}
bool VLUIDescription::isCacheControlSwitchedUser() const { return cacheWord("switched_user", "isCacheControlSwitchedUser"); }
bool VLUIDescription::isCacheControlViewStackUseRedirect() const {
    return cacheWord("stack_use_redirect", "isCacheControlViewStackUseRedirect");
}
bool VLUIDescription::isCacheControlRetainPostData() const {
    return cacheWord("retainpostdata", "isCacheControlRetainPostData");
}

bool VLUIDescription::uiWord(const char* word) const {
    // Same substring search as cacheWord, but silent when the entry is missing. Open and closed
    // are looked up separately, so both can be false.
    const std::string* c = VLJsonRead::string(data(), "uicontrol");
    return c && c->find(word) != std::string::npos;
}
bool VLUIDescription::isUIControlOpen() const { return uiWord("open"); }
bool VLUIDescription::isUIControlClosed() const { return uiWord("closed"); }

// Collects the elements group by group in page order, skipping groups without an items array. The
// pointers lead into the live tree, so inserting or removing an item can leave them dangling; use
// the list before the page is changed.
std::vector<const VLJson*> VLUIDescription::allElements() const {
    std::vector<const VLJson*> out;
    VLJson* g = groups();
    if (!g) return out;
    for (const VLJson& group : *g) {
        const VLJson* items = VLJsonRead::member(&group, ItemsKey);
        if (!items || !items->is_array()) continue;
        for (const VLJson& e : *items) out.push_back(&e);
    }
    return out;
}

// The first two forms must match the whole link, so anything appended to them makes the test fail.
// The other two are found anywhere in the text and may have more before or after them.
bool VLUIDescription::isActivateUiLink(const std::string& href) {
    return href == "vellumin://activateui" || href == "vellumin://activateuiasguest" ||
           href.find("vellumin-activateui://") != std::string::npos ||
           href.find("vellumin-activateuiasguest://") != std::string::npos;
}

bool VLUIDescription::containsActivateUi() const {
    for (const VLJson* e : allElements()) {
        const std::string* href = VLJsonRead::string(e, "href");
        const std::string* text = VLJsonRead::string(e, "text");
        // The element needs a text as well as a matching link; one labelled exactly "Cancel" does
        // not count, nor does one without a text.
        if (href && isActivateUiLink(*href) && text && *text != "Cancel") return true;
    }
    return false;
}

// Returns a copy of the first element in page order that has a "redirect" member; the value of
// that member is not examined.
std::optional<VLJson> VLUIDescription::uiElementForRedirect() const {
    for (const VLJson* e : allElements())
        if (VLJsonRead::member(e, "redirect")) return *e;
    return std::nullopt;
}

void VLUIDescription::removeElementForItem(int item, int group) {
    if (!data()) {
        VLLog("[VLUIDescription] no main dictionary on removeElementForItem");
        return;
    }
    VLJson* items = itemsOf(group, "removeElementForItem");
    if (!items) return;
    if (item < 0 || size_t(item) >= items->size()) {
        VLLog("[VLUIDescription] removeElementForItem out of bounds (item)");
        return;
    }
    // Later items move down by one: removing item 1 of [a, b, c] leaves c at index 1. A caller
    // removing several items from a group should therefore go from the highest index to the
    // lowest.
    items->arrayPtr()->erase(items->arrayPtr()->begin() + item);
}

void VLUIDescription::insertElement(const VLJson& element, unsigned index, int group) {
    if (!data()) {
        VLLog("[VLUIDescription] no main dictionary on insertElementAtIndex");
        return;
    }
    VLJson* items = itemsOf(group, "insertElementAtIndex");
    if (!items) return;
    // The index must name an item that exists, and the new element goes in front of it: inserting
    // x at 1 in [a, b] gives [a, x, b]. It is unsigned, so there is no test for negatives.
    if (index >= items->size()) {
        VLLog("[VLUIDescription] insertElementAtIndex out of bounds (index)");
        return;
    }
    items->arrayPtr()->insert(items->arrayPtr()->begin() + index, element);
}
