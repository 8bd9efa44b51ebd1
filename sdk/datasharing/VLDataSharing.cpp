/*
 * Finds one shared identity among several stores and writes it back to those that lack it. The
 * constructor creates the stores from names or takes them ready made, resolves at once with what
 * they can already give, and starts a timer. Each store that reports ready later triggers another
 * resolution and an update notification. The result is kept in resolved_, which the mutex guards
 * for readers. The local, keychain and cookie stores here are thin adapters, except that the
 * cookie store also tracks when the security token changes.
 */
#include "sdk/datasharing/VLDataSharing.h"

#include <map>

#include "platform/cookies/CookieStore.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WallClock.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/datasharing/VLCloudDataSharingStore.h"
#include "sdk/login/VLCookie.h"

namespace {

// Guards the factory map, so callers of Classes() hold it for as long as they use the returned
// reference.
std::mutex g_classesMutex;
std::map<std::string, std::function<std::shared_ptr<VLDataSharingStore>()>>& Classes() {
    // Built on first use, so a class registered during static initialisation already finds the map
    // with its built-in entries.
    static std::map<std::string, std::function<std::shared_ptr<VLDataSharingStore>()>> classes = {
        {"VLLocalDataSharingStore", [] { return std::make_shared<VLLocalDataSharingStore>(); }},
        {"VLKeychainDataSharingStore", [] { return std::make_shared<VLKeychainDataSharingStore>(); }},
        {"VLCookieDataSharingStore", [] { return std::make_shared<VLCookieDataSharingStore>(); }},
        {"VLCloudDataSharingStore", [] { return std::make_shared<VLCloudDataSharingStore>(); }}};
    return classes;
}

// Cookies from a shared store go back only when they are the server's own, secure and live.
std::vector<VLStorableCookie> AcceptableCookies(const std::vector<VLStorableCookie>& cookies) {
    std::vector<VLStorableCookie> ok;
    // Read once, so that all cookies are judged live or expired at the same moment.
    double now = Platform::WallClock::SecondsSince1970();
    for (const auto& c : cookies)
        if (VLCookie::isAcceptableSharedCookie(c, VLServerConfig::host(), now)) ok.push_back(c);
    return ok;
}

}  // namespace

// ---- local store ----

std::optional<VLDataSharingData> VLLocalDataSharingStore::dataFromStore() {
    const VLValue* v = VLDataStore::sharedInstance().valueForKey("VLDataSharingStore_local");
    if (!v) return std::nullopt;
    if (auto d = v->get<VLDataSharingData>()) return *d;
    // A value of another kind counts as no record, and the resolver can then replace it with a
    // proper one.
    VLLog("[VLLocalDataSharingStore] wrong kind of data back in dataFromStore");
    return std::nullopt;
}

void VLLocalDataSharingStore::putDataToStore(const VLDataSharingData& data) {
    VLDataStore::sharedInstance().setValue("VLDataSharingStore_local", data);
    // Written out at once, so the record does not depend on a later save of the data store.
    VLDataStore::sharedInstance().writeToFile();
}

void VLLocalDataSharingStore::clearDataFromStore() { VLDataStore::sharedInstance().removeValue("VLDataSharingStore_local"); }

// ---- keychain store ----

std::optional<VLDataSharingData> VLKeychainDataSharingStore::dataFromStore() {
    const VLValue* v = wrapper_.myObjectForKey("datasharing");
    if (!v) return std::nullopt;
    if (auto d = v->get<VLDataSharingData>()) return *d;
    VLLog("[VLKeychainDataSharingStore] no data or incorrect class type in dataFromStore");
    return std::nullopt;
}

void VLKeychainDataSharingStore::putDataToStore(const VLDataSharingData& data) { wrapper_.mySetObject(data, "datasharing"); }

void VLKeychainDataSharingStore::clearDataFromStore() { wrapper_.myRemoveObjectForKey("datasharing"); }

// ---- cookie store ----

std::optional<std::vector<VLStorableCookie>> VLCookieDataSharingStore::cookiesFromCookieStore() {
    std::vector<VLStorableCookie> selected;
    for (const auto& c : Platform::CookieStore::Shared().Cookies())
        if (VLCookie::isServerCookie(c, VLServerConfig::host())) selected.emplace_back(c);
    // Answers nothing instead of an empty list, so with no server cookies the resolver sees no
    // record from this store at all.
    if (selected.empty()) return std::nullopt;
    return selected;
}

void VLCookieDataSharingStore::storeCookiesInCookieStore(const std::vector<VLStorableCookie>& cookies) {
    // An empty list is a caller's error; putDataToStore checks for it after filtering.
    if (cookies.empty()) VLRaise("[VLCookieHandler] no cookies supplied in storeCookiesInCookieStore:");
    for (const auto& c : cookies) Platform::CookieStore::Shared().SetCookie(c);
}

std::optional<VLDataSharingData> VLCookieDataSharingStore::dataFromStore() {
    auto cookies = cookiesFromCookieStore();
    if (!cookies) return std::nullopt;
    VLDataSharingData r;
    r.cookies = cookies;
    for (const auto& c : *cookies) {
        auto token = VLCookie::securityToken(c);
        if (!token) continue;
        // The first token seen is only remembered, because nothing shows when it was set. Only a
        // different token on a later comparison is dated. If token A is read first and B at time
        // 1000, the record carries 1.0 before the change and 1000 after it.
        if (!lastSecurityToken_) {
            lastSecurityToken_ = token;
        } else if (*lastSecurityToken_ != *token) {
            lastSecurityToken_ = token;
            lastSecurityTokenChangeDate_ = Platform::WallClock::SecondsSince1970();
        }
    }
    r.cookieTimestamp = lastSecurityTokenChangeDate_ ? *lastSecurityTokenChangeDate_ : 1.0;
    return r;
}

void VLCookieDataSharingStore::putDataToStore(const VLDataSharingData& data) {
    // A record without cookies leaves the cookie store as it is; it does not clear it.
    if (!data.cookies) return;
    auto ok = AcceptableCookies(*data.cookies);
    if (ok.size() != data.cookies->size())
        VLLog("[VLCookieDataSharingStore] %zu shared cookies refused: not the server's own, secure and live",
              data.cookies->size() - ok.size());
    // Acceptable cookies are stored even when others were refused: of three with one expired, two
    // go in and one is counted in the log.
    if (!ok.empty()) storeCookiesInCookieStore(ok);
}

void VLCookieDataSharingStore::clearDataFromStore() {
    auto cookies = cookiesFromCookieStore();
    if (!cookies) return;
    for (const auto& c : *cookies) Platform::CookieStore::Shared().DeleteCookie(c);
}

// ---- resolver ----

void VLDataSharing::registerStoreClass(const std::string& name, std::function<std::shared_ptr<VLDataSharingStore>()> make) {
    std::lock_guard lock(g_classesMutex);
    // A known name gets the new factory, which applies to stores created from then on; existing
    // ones stay.
    Classes()[name] = std::move(make);
}

VLDataSharing::VLDataSharing(std::optional<std::vector<Entry>> list) {
    dssImplArray_.reserve(4);
    if (!list) {
        // With no list there is nothing to wait for, so isUpdated() answers true at once and no
        // identity is ever resolved by this constructor.
        timerHasExpired_ = true;
        return;
    }
    for (const Entry& e : *list) {
        try {
            if (auto name = std::get_if<std::string>(&e))
                injectImplementationString(*name);
            else
                injectImplementation(std::get<std::shared_ptr<VLDataSharingStore>>(e));
        } catch (const VLInternalInconsistency& failure) {
            VLLog("%s", failure.what());  // the other entries still work
        }
    }
    // Resolves immediately with the stores that can already answer, so an identity is available
    // before slower ones have opened.
    attemptResolveOfDssImplementations();
    timer_ = Platform::RunLoop::Main().PerformAfter(4 * 10'000'000, [this] {
        // Cleared first, so the destructor does not invalidate a timer that has already fired.
        timer_ = 0;
        dssStartupTimerExpired();
    });
}

VLDataSharing::~VLDataSharing() {
    // The timer and the observers both capture this object by plain pointer, so both must be
    // removed before it goes.
    if (timer_) Platform::RunLoop::Main().Invalidate(timer_);
    Platform::NotificationCenter::Default().RemoveObserver(this);
}

void VLDataSharing::injectImplementation(std::shared_ptr<VLDataSharingStore> store) {
    if (!store) VLRaise("[VLDataSharing] implementation doesn't resolve from string or conform to VLDataSharingStore");
    // The handler may keep this plain pointer because the array owns the store. Observing that one
    // object keeps the ready notifications of other stores out.
    VLDataSharingStore* raw = store.get();
    dssImplArray_.push_back(std::move(store));
    Platform::NotificationCenter::Default().AddObserver(this, VLDataSharingStoreReadyNotification, raw,
                                                        [this, raw](const Platform::Notification&) { dssImplementationUpdated(raw); });
}

void VLDataSharing::injectImplementationString(const std::string& className) {
    std::function<std::shared_ptr<VLDataSharingStore>()> make;
    {
        // The factory is copied under the lock but called after its release. The mutex is not
        // recursive, so a store whose constructor registers a class would otherwise deadlock.
        std::lock_guard lock(g_classesMutex);
        auto it = Classes().find(className);
        if (it != Classes().end()) make = it->second;
    }
    // An unknown name passes on a null store, which is reported there in the same way as a null
    // entry in the list.
    injectImplementation(make ? make() : nullptr);
}

VLDataSharingData VLDataSharing::newDataSharingStore() {
    VLDataSharingData r;
    r.uuid = Platform::Uuid::NewString();
    r.uuidTimestamp = Platform::WallClock::SecondsSince1970();
    return r;
}

void VLDataSharing::attemptResolveOfDssImplementations() {
    if (dssImplArray_.empty()) return;
    std::map<std::string, VLDataSharingData> records;
    std::optional<VLDataSharingData> working;
    for (const auto& store : dssImplArray_)
        if (auto r = store->dataFromStore()) {
            // The first store in list order that has a record supplies the starting point, which
            // the merges below then adjust.
            if (!working) working = *r;
            records[store->className()] = *r;
        }
    if (!working) working = newDataSharingStore();
    // Merging follows the map's order by class name, not the list order. With no records this loop
    // does nothing and the fresh identity stands.
    for (const auto& [name, record] : records) working->mergeWithSharingStore(record);
    if (!working->uuid) {
        // Only cookies were found (the cookie store holds no UUID): the shared identity still needs one.
        VLDataSharingData fresh = newDataSharingStore();
        // The UUID and its time are taken together, so the time belongs to the new UUID while the
        // cookies stay as found.
        working->uuid = fresh.uuid;
        working->uuidTimestamp = fresh.uuidTimestamp;
    }
    for (const auto& store : dssImplArray_) {
        auto it = records.find(store->className());
        // Writes only where something would change. If the local store holds the result and the
        // keychain is empty, only the keychain is written. A store that is not ready is passed
        // over and gets its turn when its ready notification starts another resolution.
        if ((it == records.end() || !it->second.isEqual(&*working)) && store->isReady()) store->putDataToStore(*working);
    }
    {
        // Held only to publish the result, so readers never wait for the stores' own reading and
        // writing above.
        std::lock_guard lock(mutex_);
        resolved_ = working;
    }
    VLLog("[VLDataSharing] resolved data is\n%s", working->description().c_str());
}

bool VLDataSharing::isUpdated() {
    // Once the timer has fired the answer stays true, even if a store never becomes ready.
    if (timerHasExpired_) return true;
    for (const auto& store : dssImplArray_)
        if (!store->isReady()) return false;
    return true;
}

std::optional<std::string> VLDataSharing::uuid() {
    // Answers a copy made under the lock, and nothing before the first resolution.
    std::lock_guard lock(mutex_);
    return resolved_ ? resolved_->uuid : std::nullopt;
}

std::optional<VLDataSharingData> VLDataSharing::resolvedDataSharingStore() {
    std::lock_guard lock(mutex_);
    return resolved_;
}

void VLDataSharing::clearStoreData() {
    // The resolved record is kept, so uuid() goes on giving the earlier value until the next
    // resolution.
    for (const auto& store : dssImplArray_) store->clearDataFromStore();
}

void VLDataSharing::dssStartupTimerExpired() {
    // Set before the post, so a listener that asks isUpdated() gets true. No new resolution is
    // made here.
    timerHasExpired_ = true;
    Platform::NotificationCenter::Default().Post(VLDataSharingUpdatedNotification, this);
}

void VLDataSharing::dssImplementationUpdated(VLDataSharingStore* store) {
    if (!store) VLRaise("[VLDataSharing] Expecting VLDataSharingStore in dssImplementationUpdated:");
    VLLog("[VLDataSharing] DSS implementation has updated [ready %d] - attempting resolve...", store->isReady() ? 1 : 0);
    // Resolving comes before the post, so listeners that read uuid() in their handler get the
    // merged result.
    attemptResolveOfDssImplementations();
    Platform::NotificationCenter::Default().Post(VLDataSharingUpdatedNotification, this);
}
