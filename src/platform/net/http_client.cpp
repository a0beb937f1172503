// libcurl's multi interface behind HttpClient. Every transfer is non-blocking: the frame calls
// curl_multi_perform once, which moves each socket as far as it can go without waiting.
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <mutex>

#include "platform/core/log.h"
#include "platform/net/http.h"

namespace {

// libcurl's global state, set up once for the process (it is not thread-safe to repeat).
void EnsureCurl() {
    // The flag is shared by every caller. A second thread arriving during the first call waits
    // until curl_global_init has returned.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning the full byte count tells libcurl the data was consumed. A smaller number would abort
// the transfer with a write error, and without a callback libcurl would write the body to stdout.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

bool IsHttpAddress(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// The address without its query, for log lines: the query may carry an identifier.
std::string_view WithoutQuery(std::string_view url) {
    return url.substr(0, std::min(url.find('?'), url.size()));
}

}  // namespace

// Global setup has to come before the multi handle is made. If curl_multi_init fails, multi_ stays
// null, Get refuses every address, and running_ therefore stays empty.
HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {
    EnsureCurl();
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Easy handles must leave the multi handle before it is cleaned up. After an earlier Shutdown
    // this call finds running_ empty and does nothing.
    Shutdown();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient* HttpClient::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<HttpClient>() : nullptr;
}

std::string HttpClient::Escape(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Worst case: every byte becomes three characters.
    out.reserve(value.size() * 3);
    // The bytes are read as unsigned: a negative char would give a negative index into kHex.
    for (unsigned char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first: byte 0xC3 gives 12 and 3, so "%C3".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url) {
    if (!multi_ || !IsHttpAddress(url)) {
        Log::Debug("HTTP GET refused: '{}' is not an http or https address", WithoutQuery(url));
        return nullptr;
    }
    // Checked before a handle is created, so a refusal has nothing to release. With a limit of 8,
    // the ninth concurrent request is refused.
    if (static_cast<int>(running_.size()) >= settings_.maxInFlight) {
        Log::Debug("HTTP GET {} dropped: {} requests already in flight", WithoutQuery(url),
                   running_.size());
        return nullptr;
    }
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    auto request = std::make_shared<HttpRequest>();
    // url is moved from here on, so later code reads request->url_.
    request->url_ = std::move(url);
    request->started_ = std::chrono::steady_clock::now();
    request->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // no alarm signals: the resolver is threaded
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 301 comes back as the final status and, being below 400,
    // counts as Succeeded.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Limits the whole transfer, connecting included. 10 seconds becomes 10000 ms.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(settings_.timeoutSeconds * 1000.0f));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings_.connectTimeoutSeconds * 1000.0f));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, DiscardBody);
    // A raw pointer that lets Update match a finished transfer to its request. The entry in
    // running_ keeps the request alive meanwhile.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    // On failure the handle never joined the multi handle, so it is cleaned up without being
    // removed first.
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        request->easy_ = nullptr;
        Log::Debug("HTTP GET {} dropped: the transfer could not start",
                   WithoutQuery(request->url_));
        return nullptr;
    }
    // Added only after the transfer has joined, so each entry in running_ owns a live easy handle.
    // Finish and Shutdown rely on that.
    running_.push_back(request);
    return request;
}

void HttpClient::Finish(size_t index, HttpRequest::State state, long status, std::string error) {
    // This copy keeps the request alive through the erase below, even if the caller has dropped
    // its own pointer.
    std::shared_ptr<HttpRequest> r = running_[index];
    CURL* easy = static_cast<CURL*>(r->easy_);
    // Removal comes before cleanup, as libcurl requires. It also invalidates the CURLMsg that
    // Update is reading, so status and error must be taken out before this call.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    curl_easy_cleanup(easy);
    r->easy_ = nullptr;
    r->state_ = state;
    r->status_ = status;
    r->error_ = std::move(error);
    if (state == HttpRequest::State::Failed)
        Log::Debug("HTTP GET {} dropped: {}", WithoutQuery(r->url_), r->error_);
    // Later entries shift down by one, so indices above this one held by a caller become stale.
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
}

void HttpClient::Update() {
    if (running_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int still = 0;
    curl_multi_perform(multi, &still);
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &queued)) {
        if (m->msg != CURLMSG_DONE) continue;
        HttpRequest* done = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &done);
        // Copied now because the message does not survive Finish.
        const CURLcode result = m->data.result;
        auto it = std::find_if(running_.begin(), running_.end(),
                               [&](const auto& r) { return r.get() == done; });
        if (it == running_.end()) continue;
        long status = 0;
        curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        const size_t index = static_cast<size_t>(it - running_.begin());
        // The transport result is tested first, so a transfer that breaks off after its headers is
        // Failed yet may carry status 200. A complete 404 answer is CURLE_OK and fails on its
        // status.
        if (result != CURLE_OK)
            Finish(index, HttpRequest::State::Failed, status, curl_easy_strerror(result));
        else if (status >= 400)
            Finish(index, HttpRequest::State::Failed, status, fmt::format("HTTP {}", status));
        else
            Finish(index, HttpRequest::State::Succeeded, status, {});
    }
    // libcurl times transfers out itself; this is the guard for a transfer it never ends.
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<float>(settings_.timeoutSeconds);
    // Runs backwards because Finish erases: only entries already visited shift. With three
    // requests i takes 2, 1, 0, and the test before the decrement ends the loop at zero despite
    // the unsigned type.
    for (size_t i = running_.size(); i-- > 0;)
        if (now - running_[i]->started_ > limit)
            Finish(i, HttpRequest::State::Failed, 0, "timed out");
}

void HttpClient::Shutdown() {
    while (!running_.empty()) {
        // Holders of the request see it done, Failed and "cancelled", with status still 0.
        std::shared_ptr<HttpRequest> r = running_.back();
        CURL* easy = static_cast<CURL*>(r->easy_);
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        curl_easy_cleanup(easy);
        r->easy_ = nullptr;
        r->state_ = HttpRequest::State::Failed;
        r->error_ = "cancelled";
        running_.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------
// Reachability

namespace {
int pinned = -1;  // -1 ask the system, else 0 or 1
// The zero time point means the system has not been asked yet.
std::chrono::steady_clock::time_point lastAsked{};
bool lastAnswer = true;

bool AskSystem() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // unknown: do not nag the player
    bool up = false;
    // Stops at the first match. Entries without an address are skipped, as ifa_addr may be null.
    for (ifaddrs* a = list; a && !up; a = a->ifa_next)
        up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
             !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}
}  // namespace

bool Reachability::Reachable() {
    // A pinned answer bypasses the cache and leaves it unchanged.
    if (pinned >= 0) return pinned == 1;
    // Asked every frame by the no-internet notice: the system is asked at most once a second.
    const auto now = std::chrono::steady_clock::now();
    // Asked at 5.0 s, a call at 5.9 s gets the stored answer and one at 6.1 s asks again.
    if (lastAsked == std::chrono::steady_clock::time_point{} ||
        now - lastAsked > std::chrono::seconds(1)) {
        lastAnswer = AskSystem();
        lastAsked = now;
    }
    return lastAnswer;
}

void Reachability::Pin(bool reachable) {
    pinned = reachable ? 1 : 0;
}

void Reachability::Unpin() {
    // The cache is not cleared, so the next call may return an answer from before the pin if it is
    // no more than a second old.
    pinned = -1;
}
