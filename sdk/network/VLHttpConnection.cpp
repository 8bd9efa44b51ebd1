#include "sdk/network/VLHttpConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <string_view>
#include <vector>

#include "platform/cookies/CookieStore.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecodeQueue.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/network/VLSetCookie.h"
#include "sdk/protocol/VLAbstractServerData.h"

#ifndef VL_BUILD_SERVER_CA_FILE
#define VL_BUILD_SERVER_CA_FILE ""
#endif

namespace {

constexpr int MaxRedirects = 10;
// A theme file or answer larger than this is refused rather than held in memory.
constexpr size_t MaxBlockingBytes = size_t(32) << 20;

std::mutex g_configMutex;
std::string g_serverCertificate = VL_BUILD_SERVER_CA_FILE;
std::pair<std::string, std::string> g_bundle{"Zell", "1.0"};

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

size_t Append(char* data, size_t size, size_t count, void* target) {
    auto* out = static_cast<std::string*>(target);
    size_t n = size * count;
    if (out->size() + n > MaxBlockingBytes) return 0;
    out->append(data, n);
    return n;
}

// Keeps the Set-Cookie header values of the hop's answer.
size_t KeepSetCookie(char* data, size_t size, size_t count, void* target) {
    size_t n = size * count;
    std::string line(data, n);
    constexpr std::string_view Name = "set-cookie:";
    if (line.size() > Name.size() && Lower(line.substr(0, Name.size())) == Name) {
        size_t end = line.find_last_not_of("\r\n");
        auto* out = static_cast<std::vector<std::string>*>(target);
        if (out->size() < 64) out->push_back(line.substr(Name.size(), end == std::string::npos ? 0 : end + 1 - Name.size()));
    }
    return n;
}

// Options every transfer shares: the URL, the allowed protocols, verification always on, the pinned certificate
// for the configured server.
void ConfigureCommon(CURL* easy, const std::string& url, const std::string& protocols, char* errorBuffer) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols.c_str());
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string pinned = VLNetworkConfig::serverCertificateFile();
    if (!pinned.empty() && VLHttpConnection::hostOf(url) == Lower(VLServerConfig::host()))
        curl_easy_setopt(easy, CURLOPT_CAINFO, pinned.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
}

}  // namespace

struct VLHttpConnection::Impl {
    VLHttpRequest request;
    VLAbstractServerData* owner = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string currentUrl;
    std::string body;
    std::vector<std::string> setCookies;
    bool post = false;
    int hops = 0;
    bool active = false;
    // Virtual clock: the time before which its answer is not handed over (0: as soon as it has come), and the
    // order it was asked in, which answers due together keep.
    int64_t deliverAt = 0;
    uint64_t asked = 0;
    // A picture answer, once decoded off the main thread: the picture (null when it does not decode or is refused).
    bool pictureDecoded = false;
    std::shared_ptr<Platform::DecodedImage> picture;
    std::string pictureError;
    char error[CURL_ERROR_SIZE] = {};

    ~Impl();
    bool configure();
};

namespace {

std::atomic<bool> g_holdTheClock{false};
std::atomic<bool> g_answersKeepTheirTime{false};

// Transfers run on a network thread of their own, in wall time, so no frame ever waits for a server; their ends
// are handed to the owners on the main thread by the pump, a run-loop timer. On the virtual clock an answer is
// handed over a fixed time after its request (or at the first pump after that once it has come), whatever the
// server took, and the answers due together in the order they were asked for, whatever order the network finished
// them in; so a run is repeatable while the server keeps up, and, where answers keep their time, whatever it takes.
class Engine {
public:
    // Virtual clock: what a request takes at the least, and how often a late answer is looked for (a frame).
    static constexpr int64_t Latency = Platform::HostClock::TicksPerSecond / 10;
    static constexpr int64_t LateStep = Platform::HostClock::TicksPerSecond / 60;
    // The longest a transfer holds the clock (in wall time), where it does: past a transfer's own time-out.
    static constexpr std::chrono::seconds HoldWallLimit{65};

    static Engine& Get() {
        // Never destroyed: transfers may end during static destruction. The thread stops at exit.
        static Engine* engine = new Engine();
        return *engine;
    }
    bool add(VLHttpConnection::Impl* c) {
        bool virtualClock = Platform::HostClock::IsVirtual();
        c->deliverAt = virtualClock && !g_holdTheClock ? Platform::HostClock::NowTicks() + Latency : 0;
        c->asked = ++asked_;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return false;
            if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
            adding_.push_back(c);
        }
        c->active = true;
        curl_multi_wakeup(multi_);
        schedule(c->deliverAt);
        return true;
    }
    // Returns once the network thread has let go of the transfer.
    void remove(VLHttpConnection::Impl* c) {
        if (!c->active) return;
        c->active = false;
        std::unique_lock lock(mutex_);
        if (std::erase(adding_, c) || std::erase_if(done_, [c](const Done& d) { return d.c == c; }) || decoding_.erase(c)) return;
        if (!running_.count(c)) return;
        if (stopped_) {
            curl_multi_remove_handle(multi_, c->easy);
            running_.erase(c);
            return;
        }
        removing_.push_back(c);
        curl_multi_wakeup(multi_);
        changed_.wait(lock, [&] { return !running_.count(c); });
    }

    bool waitForTransfersToEnd(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return adding_.empty() && running_.empty(); });
    }

private:
    struct Done {
        VLHttpConnection::Impl* c;
        CURLcode result;
    };

    Engine() {
        GlobalInit();
        multi_ = curl_multi_init();
        // Before libcurl's own clean-up at exit (registered during its initialisation, so run after this).
        std::atexit([] { Get().stop(); });
        // A reset of the run loop drops the pump with every other timer; what is still on its way needs it back.
        Platform::RunLoop::Main().AddResetObserver([this] {
            timer_ = 0;
            bool outstanding = false;
            {
                std::lock_guard lock(mutex_);
                outstanding = !adding_.empty() || !running_.empty() || !decoding_.empty() || !done_.empty();
            }
            if (outstanding) schedule(0);
        });
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        curl_multi_wakeup(multi_);
        if (worker_.joinable()) worker_.join();
    }
    // The network thread: adds and removes what the main thread asks, moves the transfers on and keeps the ends.
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopped_) {
            for (auto* c : adding_) {
                if (curl_multi_add_handle(multi_, c->easy) == CURLM_OK)
                    running_.insert(c);
                else
                    done_.push_back({c, CURLE_FAILED_INIT});
            }
            adding_.clear();
            for (auto* c : removing_) {
                curl_multi_remove_handle(multi_, c->easy);
                running_.erase(c);
            }
            removing_.clear();
            if (!running_.empty()) {
                int left = 0;
                curl_multi_perform(multi_, &left);
                while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
                    if (m->msg != CURLMSG_DONE) continue;
                    auto it = std::find_if(running_.begin(), running_.end(), [&](auto* c) { return c->easy == m->easy_handle; });
                    if (it == running_.end()) continue;
                    curl_multi_remove_handle(multi_, (*it)->easy);
                    if (!decodeLater(*it, m->data.result)) done_.push_back({*it, m->data.result});
                    running_.erase(it);
                }
            }
            changed_.notify_all();
            lock.unlock();
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
            lock.lock();
        }
    }
    // Makes sure the pump runs by the given time (0: soon).
    void schedule(int64_t at) {
        auto& loop = Platform::RunLoop::Main();
        int64_t now = Platform::HostClock::NowTicks();
        if (at == 0) at = now + (Platform::HostClock::IsVirtual() ? 1 : Platform::HostClock::TicksPerSecond / 100);
        at = std::max(at, now);
        if (timer_ && timerDue_ <= at) return;
        if (timer_) loop.Invalidate(timer_);
        timerDue_ = at;
        timer_ = loop.PerformAfter(at - now, [this] {
            timer_ = 0;
            pump();
        });
    }
    struct Decode {
        std::string bytes;
        Platform::ImageLimits limits;
        std::shared_ptr<Platform::DecodedImage> picture;
        std::string error;
    };
    // With the mutex held, on the network thread: a picture's successful answer goes to the decode worker instead of
    // the ended transfers, its bytes with it; whether it went.
    bool decodeLater(VLHttpConnection::Impl* c, CURLcode result) {
        long code = 0;
        curl_easy_getinfo(c->easy, CURLINFO_RESPONSE_CODE, &code);
        if (result != CURLE_OK || !c->request.picture || (code >= 300 && code < 400) || c->body.empty()) return false;
        auto job = std::make_shared<Decode>();
        job->bytes = std::move(c->body);
        job->limits = *c->request.picture;
        decoding_[c] = job;
        Platform::ImageDecodeQueue::Shared().Post([this, c, job] {
            auto picture = std::make_shared<Platform::DecodedImage>();
            std::vector<uint8_t> bytes(job->bytes.begin(), job->bytes.end());
            if (Platform::ImageDecoder::DecodeBytes(bytes, *picture, &job->error, job->limits)) job->picture = std::move(picture);
            decoded(c, job);
        });
        return true;
    }
    // On the decode worker: the transfer, unless it was dropped meanwhile, has ended.
    void decoded(VLHttpConnection::Impl* c, const std::shared_ptr<Decode>& job) {
        std::lock_guard lock(mutex_);
        auto it = decoding_.find(c);
        if (it == decoding_.end() || it->second != job) return;
        decoding_.erase(it);
        c->body = std::move(job->bytes);
        c->picture = std::move(job->picture);
        c->pictureError = std::move(job->error);
        c->pictureDecoded = true;
        done_.push_back({c, CURLE_OK});
        changed_.notify_all();
    }
    void pump();
    void finish(VLHttpConnection::Impl* c, CURLcode result);
    static bool AskedBefore(const VLHttpConnection::Impl* a, const VLHttpConnection::Impl* b) {
        return std::pair(a->deliverAt, a->asked) < std::pair(b->deliverAt, b->asked);
    }
    // With the mutex held. Virtual clock: whether an answer due by now has not come yet.
    bool anAnswerDueIsLate(int64_t now) const {
        auto due = [now](const VLHttpConnection::Impl* c) { return c->deliverAt != 0 && c->deliverAt <= now; };
        return std::any_of(adding_.begin(), adding_.end(), due) || std::any_of(running_.begin(), running_.end(), due) ||
               std::any_of(decoding_.begin(), decoding_.end(), [&](const auto& d) { return due(d.first); });
    }
    // With the mutex held. Virtual clock: whether an answer due at the same time and asked before this one has not
    // come yet (this one waits for it once it is due). An answer due earlier that is late holds back nothing.
    bool waitsForAnEarlierAnswer(const VLHttpConnection::Impl* c) const {
        auto earlier = [c](const VLHttpConnection::Impl* o) {
            return o->deliverAt != 0 && o->deliverAt == c->deliverAt && o->asked < c->asked;
        };
        return std::any_of(adding_.begin(), adding_.end(), earlier) || std::any_of(running_.begin(), running_.end(), earlier) ||
               std::any_of(decoding_.begin(), decoding_.end(), [&](const auto& d) { return earlier(d.first); });
    }

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;
    bool stopped_ = false;
    // Guarded by the mutex: waiting to be added, running on the network thread, asked to be removed, ended.
    std::vector<VLHttpConnection::Impl*> adding_, removing_;
    std::set<VLHttpConnection::Impl*> running_;
    // Off the network, their pictures on the decode worker.
    std::map<VLHttpConnection::Impl*, std::shared_ptr<Decode>> decoding_;
    std::vector<Done> done_;
    Platform::RunLoop::TimerId timer_ = 0;
    int64_t timerDue_ = 0;
    uint64_t asked_ = 0;
};

void Engine::pump() {
    const int64_t now = Platform::HostClock::NowTicks();
    if (g_holdTheClock && Platform::HostClock::IsVirtual()) {
        // The clock stands until a transfer ends (bounded by the transfers' own time-out).
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, HoldWallLimit, [&] {
            return !done_.empty() || (adding_.empty() && running_.empty() && decoding_.empty());
        });
    } else if (g_answersKeepTheirTime && Platform::HostClock::IsVirtual()) {
        // The clock stands at an answer's time until the answer has come, as though the server had kept up.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, HoldWallLimit, [&] { return !anAnswerDueIsLate(now); });
    }
    // One ended transfer at a time, the earliest asked of those due that wait for none: a callback may drop transfers
    // (they leave the lists with them) and start new ones.
    for (;;) {
        Done next{};
        {
            std::lock_guard lock(mutex_);
            auto it = done_.end();
            for (auto d = done_.begin(); d != done_.end(); ++d)
                if (d->c->deliverAt <= now && (it == done_.end() || AskedBefore(d->c, it->c)) && !waitsForAnEarlierAnswer(d->c)) it = d;
            if (it == done_.end()) break;
            next = *it;
            done_.erase(it);
        }
        next.c->active = false;
        finish(next.c, next.result);
    }
    // Next: when the earliest answer is due, or a frame on while one that is due has not come (an ended one that
    // waits for it waits that long too).
    std::optional<int64_t> at;
    {
        std::lock_guard lock(mutex_);
        auto consider = [&](const VLHttpConnection::Impl* c, bool ended) {
            int64_t t = 0;
            if (Platform::HostClock::IsVirtual() && c->deliverAt != 0) {
                if (ended && c->deliverAt <= now && waitsForAnEarlierAnswer(c)) return;
                t = c->deliverAt > now ? c->deliverAt : ended ? now : now + LateStep;
            }
            at = at ? std::min(*at, t) : t;
        };
        for (auto* c : adding_) consider(c, false);
        for (auto* c : running_) consider(c, false);
        for (const auto& d : decoding_) consider(d.first, false);
        for (const auto& d : done_) consider(d.c, true);
    }
    if (at) schedule(*at);
}

void Engine::finish(VLHttpConnection::Impl* c, CURLcode result) {
    long code = 0;
    curl_easy_getinfo(c->easy, CURLINFO_RESPONSE_CODE, &code);
    // Cookies set on a hop go with the next one.
    if (code > 0) VLSetCookie::store(c->setCookies, c->currentUrl);
    c->setCookies.clear();
    if (result == CURLE_OK && code >= 300 && code < 400) {
        char* location = nullptr;
        curl_easy_getinfo(c->easy, CURLINFO_REDIRECT_URL, &location);
        if (location && c->hops < MaxRedirects) {
            std::string next = location;
            remove(c);
            ++c->hops;
            c->currentUrl = next;
            // A 301, 302 or 303 turns a post into a GET; 307 and 308 repeat it.
            if (code != 307 && code != 308) c->post = false;
            c->body.clear();
            if (c->configure() && add(c)) return;
            VLLog("[VLHttpConnection] redirect to a refused address");
            result = CURLE_UNSUPPORTED_PROTOCOL;
        } else if (location) {
            result = CURLE_TOO_MANY_REDIRECTS;
        }
    }
    remove(c);
    VLURLResponse response;
    response.url = c->currentUrl;
    response.statusCode = code;
    auto scheme = VLHttpConnection::partsOf(c->currentUrl).scheme;
    response.isHttp = scheme == "http" || scheme == "https";
    std::string body = std::move(c->body);
    const bool pictureDecoded = std::exchange(c->pictureDecoded, false);
    auto picture = std::move(c->picture);
    std::string pictureError = std::move(c->pictureError);
    std::string error = c->error[0] ? c->error : curl_easy_strerror(result);
    VLAbstractServerData* owner = c->owner;
    // The owner may drop this connection, or itself, from inside its callbacks.
    auto keep = owner->weak_from_this().lock();
    if (result == CURLE_OK) {
        owner->connectionDidReceiveResponse(response);
        owner->connectionDidReceiveData(body);
        if (pictureDecoded) owner->connectionDidDecodePicture(std::move(picture), pictureError);
        owner->connectionDidFinishLoading();
    } else {
        if (code > 0) owner->connectionDidReceiveResponse(response);
        owner->connectionDidFailWithError(error);
    }
}

}  // namespace

VLHttpConnection::Impl::~Impl() {
    Engine::Get().remove(this);
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
}

bool VLHttpConnection::Impl::configure() {
    curl_easy_reset(easy);
    if (headerList) curl_slist_free_all(headerList);
    headerList = nullptr;
    error[0] = 0;
    ConfigureCommon(easy, currentUrl, request.protocols, error);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    setCookies.clear();
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, KeepSetCookie);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &setCookies);
    auto addHeader = [this](const std::string& name, const std::string& value) {
        std::string line = name + ": " + value;
        if (line.find_first_of("\r\n") != std::string::npos) return;
        headerList = curl_slist_append(headerList, line.c_str());
    };
    for (const auto& [n, v] : request.headers) addHeader(n, v);
    if (isServerUrl(currentUrl))
        for (const auto& [n, v] : request.identityHeaders) addHeader(n, v);
    std::string cookies;
    for (const auto& cookie : Platform::CookieStore::Shared().CookiesForUrl(currentUrl))
        cookies += (cookies.empty() ? "" : "; ") + cookie.name() + "=" + cookie.value();
    if (!cookies.empty()) addHeader("Cookie", cookies);
    addHeader("Expect", "");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    if (post) {
        const std::string& b = request.body ? *request.body : std::string();
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(b.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, b.c_str());
    }
    return true;
}

std::unique_ptr<VLHttpConnection> VLHttpConnection::start(VLHttpRequest request, VLAbstractServerData* owner) {
    GlobalInit();
    auto impl = std::make_unique<Impl>();
    impl->easy = curl_easy_init();
    if (!impl->easy || !owner) return nullptr;
    impl->owner = owner;
    impl->currentUrl = request.url;
    impl->post = request.post;
    impl->request = std::move(request);
    if (!impl->configure() || !Engine::Get().add(impl.get())) return nullptr;
    return std::unique_ptr<VLHttpConnection>(new VLHttpConnection(std::move(impl)));
}

VLHttpConnection::VLHttpConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VLHttpConnection::~VLHttpConnection() = default;

VLUrlParts VLHttpConnection::partsOf(const std::string& url) {
    VLUrlParts parts;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        auto get = [u](CURLUPart part, unsigned flags) {
            char* v = nullptr;
            std::string text;
            if (curl_url_get(u, part, &v, flags) == CURLUE_OK && v) text = v;
            curl_free(v);
            return text;
        };
        parts.scheme = Lower(get(CURLUPART_SCHEME, 0));
        parts.host = Lower(get(CURLUPART_HOST, 0));
        parts.port = std::atoi(get(CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
        parts.path = get(CURLUPART_PATH, 0);
    }
    curl_url_cleanup(u);
    return parts;
}

std::string VLHttpConnection::hostOf(const std::string& url) { return partsOf(url).host; }

bool VLHttpConnection::isServerUrl(const std::string& url) {
    VLUrlParts p = partsOf(url);
    return p.scheme == "https" && p.host == Lower(VLServerConfig::host()) && p.port == VLServerConfig::port();
}

std::string VLNetworkConfig::serverCertificateFile() {
    std::lock_guard lock(g_configMutex);
    return g_serverCertificate;
}

void VLNetworkConfig::setServerCertificateFile(const std::string& path) {
    std::lock_guard lock(g_configMutex);
    g_serverCertificate = path;
}

std::pair<std::string, std::string> VLNetworkConfig::bundleNameAndVersion() {
    std::lock_guard lock(g_configMutex);
    return g_bundle;
}

void VLNetworkConfig::setBundleNameAndVersion(const std::string& name, const std::string& version) {
    std::lock_guard lock(g_configMutex);
    g_bundle = {name, version};
}

void VLNetworkConfig::setTransfersHoldTheClock(bool on) { g_holdTheClock = on; }

void VLNetworkConfig::setAnswersKeepTheirTime(bool on) { g_answersKeepTheirTime = on; }

bool VLNetworkConfig::waitForTransfersToEnd(std::chrono::milliseconds wallLimit) {
    return Engine::Get().waitForTransfersToEnd(wallLimit);
}

std::optional<std::string> VLNetworkConfig::blockingGet(const std::string& url, const std::string& protocols, long* status) {
    GlobalInit();
    CURL* easy = curl_easy_init();
    if (!easy) return std::nullopt;
    char error[CURL_ERROR_SIZE] = {};
    std::string body;
    ConfigureCommon(easy, url, protocols, error);
    // No identity headers travel on this request, so libcurl may follow redirects itself (within the protocols).
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(MaxRedirects));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    CURLcode result = curl_easy_perform(easy);
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(easy);
    if (status) *status = code;
    if (result != CURLE_OK || code != 200) return std::nullopt;
    return body;
}
