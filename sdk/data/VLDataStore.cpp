/*
 * Keeps one dictionary of persistent values in memory and mirrors it to a single archive file. The
 * first sharedInstance call loads the file; getters and setters then work on dictionary_ under
 * mutex_, and writeToFile saves the whole dictionary, either at once or through scheduleSave on
 * the main run loop. Methods hold mutex_ while calling others that lock it again, so it has to be
 * a recursive mutex. Analytics records gather in one list per sort, move to a matching ready list
 * for posting, and are cleared from there. Setters differ in whether they save, so check that
 * before relying on a value reaching the file.
 */
#include "sdk/data/VLDataStore.h"

#include <sys/stat.h>

#include <cmath>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/Folders.h"
#include "platform/host/RunLoop.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLArchive.h"

namespace {
// Guards the pointer below, not the store's contents. It is taken before mutex_ when the store is
// created or released, so code that holds mutex_ must not go on to take this one.
std::mutex g_dataStoreMutex;
std::unique_ptr<VLDataStore> g_dataStore;

// Drops the oldest entries, which are at the front: five entries with a cap of 3 lose the first
// two. The erase shifts the rest, so pointers to elements taken before the call are stale
// afterwards.
template <class T> void CapFront(std::vector<T>& list, size_t cap) {
    if (list.size() > cap) list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() - cap));
}
}  // namespace

VLDataStore::VLDataStore() { readFromFile(); }

// The returned reference is good only until releaseSharedInstance; a call after that builds a new
// store from the file.
VLDataStore& VLDataStore::sharedInstance() {
    std::lock_guard lock(g_dataStoreMutex);
    if (!g_dataStore) g_dataStore.reset(new VLDataStore());
    return *g_dataStore;
}

void VLDataStore::releaseSharedInstance() {
    std::lock_guard lock(g_dataStoreMutex);
    if (!g_dataStore) return;
    // Saved before the reset, since changes still waiting for a scheduled save would otherwise go
    // with the object.
    g_dataStore->writeToFile();
    g_dataStore.reset();
}

std::string VLDataStore::saveFilePath() { return Platform::Folders::Documents() + Platform::Folders::DirectorySeparator + FileName; }

// Applies the same test as readFromFile: the bytes must be an archive, and its root must be a
// dictionary.
bool VLDataStore::takes(const std::string& bytes) {
    const auto root = VLArchive::unarchiveObjectWithData(bytes);
    return root && root->get<VLValue::Dictionary>();
}

void VLDataStore::readFromFile() {
    std::lock_guard lock(mutex_);
    dictionary_.clear();
    damagedInPlace_ = false;
    std::string path = saveFilePath();
    std::string said;
    auto bytes = Platform::AtomicFile::ReadKept(path, MaxFileBytes, &said);
    if (!bytes) {
        if (!said.empty()) VLLog("%s:%d exception in data store readFromFile %s", __func__, __LINE__, said.c_str());
        return;
    }
    auto root = VLArchive::unarchiveObjectWithData(*bytes);
    if (root && root->get<VLValue::Dictionary>()) {
        dictionary_ = std::move(*root->get<VLValue::Dictionary>());
        return;
    }
    // A file that cannot be set aside is never written over: this run's values stay in memory only.
    said = Platform::AtomicFile::SetAside(path, "not an archived dictionary; starting empty");
    if (!said.empty()) VLLog("%s:%d exception in data store readFromFile %s", __func__, __LINE__, said.c_str());
    struct stat st {};
    // lstat does not follow links, so even a dangling link left at the path counts as something in
    // the way. When the file was moved off, the call fails and saving stays allowed.
    damagedInPlace_ = ::lstat(path.c_str(), &st) == 0;
}

// Returns true only when the file was written. The archive is built and written under mutex_, so
// it shows one consistent state; failures of the write are logged after the lock is given up.
bool VLDataStore::writeToFile() {
    std::string bytes, why;
    {
        std::lock_guard lock(mutex_);
        if (damagedInPlace_) {
            VLLog("%s:%d exception in data store writeToFile %s", __func__, __LINE__, "a damaged store file is in the way");
            return false;
        }
        bytes = VLArchive::archivedDataWithRootObject(VLValue(dictionary_));
        // Holding the lock through the write keeps two saves from racing on the file.
        if (Platform::AtomicFile::Write(saveFilePath(), bytes, 0600, &why)) return true;
    }
    // Said once for each reason; the values stay in memory and go out with the next save that can write.
    if (Platform::AtomicFile::FirstFailure(saveFilePath(), why))
        VLLog("%s:%d exception in data store writeToFile %s", __func__, __LINE__, why.c_str());
    return false;
}

// Gathers many changes into one write: ten events logged before the run loop gets to the block
// cause a single save.
void VLDataStore::scheduleSave() {
    if (savePending_) return;
    savePending_ = true;
    VLDataStore* self = this;
    Platform::RunLoop::Main().PerformAfter(0, [self] {
        {
            std::lock_guard lock(g_dataStoreMutex);
            // self may point to a destroyed store by now, so it is only compared, not
            // dereferenced, until this test has passed.
            if (g_dataStore.get() != self) return;  // released meanwhile (it saved then)
        }
        // Cleared before the write, so that a change made after the archive is built can schedule
        // another save.
        self->savePending_ = false;
        self->writeToFile();
    });
}

// level is how deep the value will sit below the root: 0 for the dictionary itself, 1 for a value
// under a key, 2 for a record in a list. It is subtracted because the archive counts its limit,
// the same VLMaxNesting, from the root. Cutting here keeps the writer from later nulling something
// that memory still holds.
VLValue VLDataStore::fitted(VLValue value, int level, const char* where) {
    if (size_t cut = value.cutBelow(VLMaxNesting - level))
        VLLog("[VLDataStore] %s: %zu values nested deeper than the store keeps were cut", where, cut);
    return value;
}

void VLDataStore::set_dictionary(VLValue::Dictionary d) {
    VLValue fit = fitted(VLValue(std::move(d)), 0, "set_dictionary");
    std::lock_guard lock(mutex_);
    dictionary_ = std::move(*fit.get<VLValue::Dictionary>());
}

// The pointer leads into dictionary_ and outlives the lock taken here. Callers that read through
// it hold mutex_ themselves for as long as they use it, because removing or replacing the entry
// makes it stale.
const VLValue* VLDataStore::valueForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = dictionary_.find(key);
    return it == dictionary_.end() ? nullptr : &it->second;
}

// Changes memory only; the caller decides when to save.
void VLDataStore::setValue(const std::string& key, VLValue value) {
    value = fitted(std::move(value), 1, key.c_str());
    std::lock_guard lock(mutex_);
    dictionary_[key] = std::move(value);
}

void VLDataStore::removeValue(const std::string& key) {
    std::lock_guard lock(mutex_);
    dictionary_.erase(key);
}

// The outer lock spans both the lookup and the copy, so the string cannot change in between. A
// value of another kind reads as missing.
std::optional<std::string> VLDataStore::stringForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey(key);
    if (!v || !v->string()) return std::nullopt;
    return *v->string();
}

// Only nullopt removes the key; an empty string is stored like other text.
void VLDataStore::setOrRemoveAndSave(const std::string& key, std::optional<std::string> v) {
    if (v)
        setValue(key, *v);
    else
        removeValue(key);
    writeToFile();
}

// Takes no lock, so the caller must hold mutex_, also while using the result. Null means no list
// under the key, and with create false a value of another kind is left as it is. With create true
// that value is replaced by an empty list.
VLValue::Array* VLDataStore::mutableList(const std::string& key, bool create) {
    auto it = dictionary_.find(key);
    if (it != dictionary_.end()) {
        if (auto a = it->second.get<VLValue::Array>()) return a;
        if (!create) return nullptr;
        // A value of another kind counts as no list.
    }
    if (!create) return nullptr;
    VLValue::Array fresh;
    fresh.reserve(40);
    dictionary_[key] = VLValue(std::move(fresh));
    return dictionary_[key].get<VLValue::Array>();
}

// ---- usage events ----

VLValue::Array VLDataStore::nullUsageArray() { return VLValue::Array(7, VLNull); }

// Fills a seven-slot record: slot 1 names the event and slot 6 holds its detail. Slot 0 is stamped
// by logUsageData, and slots 2 to 5 stay null.
void VLDataStore::logUsageDataForUiActivatedWithType(const std::string& type) {
    if (type.empty()) VLRaise("Invalid uiStartType");
    auto record = nullUsageArray();
    record[1] = "UI_START";
    record[6] = type;
    logUsageData(std::move(record), false);
}

void VLDataStore::logUsageDataForTabActivated(const std::string& tabId) {
    if (tabId.empty()) VLRaise("Invalid tabId");
    auto record = nullUsageArray();
    record[1] = "TAB_ACT";
    record[6] = tabId;
    logUsageData(std::move(record), false);
}

void VLDataStore::logUsageData(VLValue::Array record, bool immediately) {
    {
        std::lock_guard lock(mutex_);
        VLValue::Array* list = mutableList("currentusagedata", true);
        // Slot 0 has to exist for the time stamp, so an empty record gets one null slot first.
        if (record.empty()) record.push_back(VLNull);
        record[0] = intervalSince1970WithAnalyticOffset();
        // Level 2, because the record sits in a list that sits in the root dictionary.
        list->push_back(fitted(VLValue(std::move(record)), 2, "logUsageData"));
        CapFront(*list, MaxRecords);
    }
    if (immediately)
        writeToFile();
    else
        scheduleSave();
}

// Unlike logUsageData this adds no time stamp and does not save; both are left to the caller.
void VLDataStore::appendRecord(const std::string& listKey, VLValue record) {
    std::lock_guard lock(mutex_);
    VLValue::Array* list = mutableList(listKey, true);
    list->push_back(fitted(std::move(record), 2, listKey.c_str()));
    CapFront(*list, MaxRecords);
}

// Null when nothing has been logged. The pointer leads into the store, and later logging or a move
// to the ready list changes what it points to.
const VLValue::Array* VLDataStore::currentUsageData() {
    std::lock_guard lock(mutex_);
    return mutableList("currentusagedata", false);
}

// Promotes the current list to the ready one, one batch at a time. While an earlier batch is still
// there, the current list stays put and goes on collecting. Returns true when a ready list exists
// afterwards, and false when there was neither list.
bool VLDataStore::moveList(const std::string& current, const std::string& ready, const char* message) {
    std::lock_guard lock(mutex_);
    if (mutableList(ready, false)) {
        VLLog("Analytics data already exists for posting");
        return true;
    }
    // No list was found under ready, so whatever is there is of another kind and would only be in
    // the way.
    dictionary_.erase(ready);
    VLValue::Array* list = mutableList(current, false);
    if (!list) return false;
    VLLog("%s", message);
    // The content is moved out before the erase, because list points into the entry being erased.
    VLValue moved(std::move(*list));
    dictionary_.erase(current);
    dictionary_[ready] = std::move(moved);
    writeToFile();
    return true;
}

bool VLDataStore::moveVelluminUsageDataToReadyToGo() {
    return moveList("currentusagedata", "readyusagedata", "Analytics data ready to go");
}
bool VLDataStore::moveImpressionDataToReadyToGo() {
    return moveList("currentimpressiondata", "readyimpressiondata", "Analytics - Impression data ready to go");
}
bool VLDataStore::moveGameUsageDataToReadyToGo() {
    return moveList("gameusagedata", "readygameusagedata", "Analytics - Impression data ready to go");
}

// Each result goes into its own variable so that all three moves run. Chaining the calls with ||
// would stop at the first true one and leave the later lists unmoved.
bool VLDataStore::moveUsageDataToReadyToGo() {
    bool a = moveVelluminUsageDataToReadyToGo();
    bool b = moveImpressionDataToReadyToGo();
    bool c = moveGameUsageDataToReadyToGo();
    return a || b || c;
}

const VLValue::Array* VLDataStore::readyToGoVelluminUsageData() {
    std::lock_guard lock(mutex_);
    return mutableList("readyusagedata", false);
}
const VLValue::Array* VLDataStore::readyToGoImpressionData() {
    std::lock_guard lock(mutex_);
    return mutableList("readyimpressiondata", false);
}
const VLValue::Array* VLDataStore::readyToGoGameUsageData() {
    std::lock_guard lock(mutex_);
    return mutableList("readygameusagedata", false);
}
// The three clears change memory only, and the next save carries them to the file. With the ready
// list gone, the matching move can promote the next batch.
void VLDataStore::clearReadyToGoVelluminUsageData() { removeValue("readyusagedata"); }
void VLDataStore::clearReadyToGoImpressionData() { removeValue("readyimpressiondata"); }
void VLDataStore::clearReadyToGoGameUsageData() { removeValue("readygameusagedata"); }

// ---- impressions ----

int32_t VLDataStore::impressionDataIndex(const VLValue& id) {
    std::lock_guard lock(mutex_);
    // Goes from oldest to newest and compares every slot of each record, so the first record
    // holding an equal value wins. Entries that are not arrays are skipped. The index holds only
    // while the caller keeps mutex_ and leaves the list alone.
    const VLValue::Array* list = mutableList("currentimpressiondata", false);
    if (!list) return -1;
    for (size_t i = 0; i < list->size(); ++i)
        if (auto record = (*list)[i].get<VLValue::Array>())
            for (const VLValue& slot : *record)
                if (slot == id) return int32_t(i);
    return -1;
}

// Keeps one record per impression id and adds a time to it for each further showing, instead of
// one record per showing.
void VLDataStore::logImpressionData(const VLValue::Array& impression, const std::string& type, bool immediately) {
    {
        std::lock_guard lock(mutex_);
        VLValue::Array* list = mutableList("currentimpressiondata", true);
        double now = intervalSince1970WithAnalyticOffset();
        // Slot 1 carries the id that records are matched by. Without one nothing is recorded, and
        // the return also skips the save.
        if (impression.size() < 2 || impression[1].isNull()) return;
        const VLValue& id = impression[1];
        int32_t index = impressionDataIndex(id);
        list = mutableList("currentimpressiondata", false);
        VLValue::Array* record = index >= 0 ? (*list)[size_t(index)].get<VLValue::Array>() : nullptr;
        if (!record) {
            auto fresh = nullUsageArray();
            // Slot 5 holds the list of times, starting with this one. Slots 0 to 4 are copied from
            // the impression as far as it goes, so one with three slots leaves 3 and 4 null.
            fresh[5] = VLValue(VLValue::Array{VLValue(now)});
            for (size_t i = 0; i < 5 && i < impression.size(); ++i) fresh[i] = impression[i];
            list->push_back(fitted(VLValue(std::move(fresh)), 2, "logImpressionData"));
            CapFront(*list, MaxRecords);
            record = list->back().get<VLValue::Array>();
        } else {
            // A stored record may be shorter than seven slots; growing it makes sure that slot 5
            // exists before it is read.
            if (record->size() < 7) record->resize(7);
            VLValue::Array* times = (*record)[5].get<VLValue::Array>();
            if (!times) {
                (*record)[5] = VLValue(VLValue::Array{});
                times = (*record)[5].get<VLValue::Array>();
            }
            // Only this type is held back by time, and only once it has an earlier time to compare
            // with. Other types add a time on every call.
            if (type == "lite_banner" && !times->empty()) {
                double last = times->back().doubleValue().value_or(0);
                double since = now - last;
                // The wait grows by five seconds for each record in the list, less a tenth of a
                // second of slack: with 3 records a new time needs at least 14.9 seconds since the
                // last.
                double threshold = 5.0 * double(list->size()) - 0.1;
                if (since >= threshold) {
                    VLLog("Adding timestamp for impression (%s, %d) - time since last impression %f seconds (%f %f)",
                          id.string() ? id.string()->c_str() : "?", index, since, now, last);
                    times->push_back(VLValue(now));
                } else {
                    VLLog("Timestamp for impression too close to last timestamp - %f", since);
                }
            } else {
                times->push_back(VLValue(now));
            }
            CapFront(*times, MaxImpressionTimes);
        }
        VLLog("%s:%d ImpressionData for Analytics", __func__, __LINE__);
    }
    if (immediately)
        writeToFile();
    else
        scheduleSave();
}

// ---- replacement texts and image activations ----

void VLDataStore::setText(const std::string& text, const std::string& token) {
    {
        std::lock_guard lock(mutex_);
        auto it = dictionary_.find("uireplacement");
        // A value of another kind under the key is replaced by an empty dictionary, so the get
        // below cannot give null.
        if (it == dictionary_.end() || !it->second.get<VLValue::Dictionary>())
            dictionary_["uireplacement"] = VLValue(VLValue::Dictionary{});
        (*dictionary_["uireplacement"].get<VLValue::Dictionary>())[token] = text;
    }
    writeToFile();
}

// Returns a copy made under the lock. A missing dictionary, a missing token and a value that is
// not a string all give nullopt.
std::optional<std::string> VLDataStore::textForToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey("uireplacement");
    auto d = v ? v->get<VLValue::Dictionary>() : nullptr;
    if (!d) return std::nullopt;
    auto it = d->find(token);
    if (it == d->end() || !it->second.string()) return std::nullopt;
    return *it->second.string();
}

// Memory only, unlike setText. Removing the last token leaves an empty dictionary behind.
void VLDataStore::removeTextForToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = dictionary_.find("uireplacement");
    if (it != dictionary_.end())
        if (auto d = it->second.get<VLValue::Dictionary>()) d->erase(token);
}

void VLDataStore::resetAllTokens() { removeValue("uireplacement"); }

void VLDataStore::setImageActivationList(std::optional<VLValue::Array> list) {
    // An empty list is stored as such; only nullopt removes the key.
    if (list)
        setValue("imageactivate", VLValue(std::move(*list)));
    else
        removeValue("imageactivate");
    writeToFile();
}

bool VLDataStore::isImageActivationSetForToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey("imageactivate");
    auto a = v ? v->get<VLValue::Array>() : nullptr;
    if (!a) return false;
    // Entries that are not strings are passed over; the match is exact and case-sensitive.
    for (const VLValue& e : *a)
        if (e.string() && *e.string() == token) return true;
    return false;
}

// ---- identity switches ----

void VLDataStore::setUDIDEnabled(bool on) {
    VLLog(on ? "Enabling UDID" : "Disabling UDID");
    // A missing key stands for enabled, so switching on removes the entry and only the off state
    // is stored. Neither identity switch saves by itself.
    if (on)
        removeValue("udidenabled");
    else
        setValue("udidenabled", "no");
}

void VLDataStore::setUUIDEnabled(bool on) {
    VLLog(on ? "Enabling UUID" : "Disabling UUID");
    if (on)
        removeValue("uuidenabled");
    else
        setValue("uuidenabled", "no");
}

// ---- session and install facts ----

void VLDataStore::setAppSessionCount() {
    {
        // One lock over reading and writing keeps two calls at once from storing the same count.
        std::lock_guard lock(mutex_);
        const VLValue* v = valueForKey("sessioncountsinceappinstall");
        int32_t count = v && v->isNumber() ? v->intValue().value_or(0) : 0;
        // Stops at INT32_MAX, since adding one more would overflow a signed integer.
        setValue("sessioncountsinceappinstall", count < INT32_MAX ? count + 1 : count);
    }
    writeToFile();
}

int32_t VLDataStore::appSessionCountSinceInstall() {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey("sessioncountsinceappinstall");
    if (!v || !v->isNumber()) {
        VLLog("[VLDataStore][appSessionCountSinceInstall] Application session count not set");
        return 0;
    }
    return v->intValue().value_or(0);
}

void VLDataStore::setAppInstallDate() {
    {
        std::lock_guard lock(mutex_);
        const VLValue* v = valueForKey("appinstalldate");
        // The first date stays for good, and a later call returns without writing the file. A
        // value of another kind does not count as a date and is replaced.
        if (v && v->get<VLDate>()) return;
        setValue("appinstalldate", VLDate{Platform::WallClock::SecondsSince1970()});
    }
    writeToFile();
}

int32_t VLDataStore::minsSinceAppInstallDate() {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey("appinstalldate");
    const VLDate* d = v ? v->get<VLDate>() : nullptr;
    if (!d) {
        VLLog("[VLDataStore][minsSinceAppInstallDate] Application installation date not set");
        return 0;
    }
    // Rounds toward zero: 119 seconds give 1 minute. If the clock was set back by 90 seconds since
    // the install, the result is -1.
    double minutes = std::trunc((Platform::WallClock::SecondsSince1970() - d->secondsSince1970) / 60.0);
    // A stored date can be NaN or infinite, as the archive keeps those, and converting a double
    // outside the int32_t range is undefined. Such cases give 0, the same as a missing date.
    if (!std::isfinite(minutes) || minutes > INT32_MAX || minutes < INT32_MIN) return 0;
    return int32_t(minutes);
}

void VLDataStore::setUserOptOut(bool optOut) {
    setValue("useroptout", optOut);
    writeToFile();
}

bool VLDataStore::userOptOut() {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey("useroptout");
    // With no stored choice, or one that does not read as a bool, the user counts as not opted
    // out.
    return v ? v->boolValue().value_or(false) : false;
}

void VLDataStore::setLastBannerId(const std::string& bannerId) {
    if (bannerId.empty()) VLLog("[VLDataStore] setLastBannerId - bannerId invalid");
    setValue("lastbannerid", bannerId);
}

void VLDataStore::setAppInstalled() {
    {
        std::lock_guard lock(mutex_);
        const VLValue* v = valueForKey("appinstalled");
        if (v && v->isNumber()) return;
        setValue("appinstalled", true);
    }
    writeToFile();
}

bool VLDataStore::appInstalled() {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey("appinstalled");
    return v ? v->boolValue().value_or(false) : false;
}

void VLDataStore::setLastUserLevel(const std::string& level) {
    if (level.empty()) VLRaise("[VLDataStore] - setLastUserLevel - lastUserLevel invalid");
    setValue("lastUserLevel", level);
    writeToFile();
}

// Affects only stamps taken from now on; times already in the records are not shifted.
void VLDataStore::setAnalyticTimeOffset(double seconds) {
    setValue("analytictimeoffset", seconds);
    writeToFile();
}

double VLDataStore::analyticTimeOffset() {
    std::lock_guard lock(mutex_);
    const VLValue* v = valueForKey("analytictimeoffset");
    double d = v ? v->doubleValue().value_or(0) : 0;
    // A NaN or infinite offset would spoil each time stamp it is added to, so it counts as 0.
    return std::isfinite(d) ? d : 0;
}

// Time source for the usage and impression records: with the clock at 1000 and an offset of 30 the
// stamp is 1030. The install date uses the plain clock instead.
double VLDataStore::intervalSince1970WithAnalyticOffset() {
    return Platform::WallClock::SecondsSince1970() + analyticTimeOffset();
}
