#include "engine/platform/network_time.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/platform/device_services.h"

namespace engine {

namespace {

constexpr std::size_t kMaxAnswer = 4096;  // a time answer is a line, not a page

struct Transfer {
  std::string body;
  bool tooLong = false;
  const std::atomic<bool>* cancel = nullptr;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Checked before the append, so body never grows past 4096 bytes: with 4000 held, a chunk of 97
  // is refused whole. Returning less than n makes libcurl stop with a write error.
  if (t->body.size() + n > kMaxAnswer) {
    t->tooLong = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero return aborts the transfer, so a cancel takes effect at libcurl's next progress
  // call, not at once.
  return t->cancel && t->cancel->load() ? 1 : 0;
}

// The host of an http or https address, read by curl's own parser; empty when none.
std::string HostOf(const std::string& address) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return {};
  char* host = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr) return {};
  std::string out = host;
  curl_free(host);
  return out;
}

// "localhost", or a numeric address of this machine (127.0.0.0/8, [::1]); a name such as
// "127.example.com" is looked up like any other and is no loopback.
bool IsLoopback(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return host.size() > 2 && host.front() == '[' && host.back() == ']' &&
         ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

void InitCurlOnce() {
  // A function-local static is initialised once even when several threads arrive together, so this
  // makes a single call.
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ok;
}

}  // namespace

TimeFetch FetchNetworkTime(const TimeServer& server, std::chrono::milliseconds timeout,
                           const std::atomic<bool>* cancel) {
  TimeFetch out;
  // The daily reward trusts this time: it comes over https only, where nobody on the way
  // can change it. A server on this machine (loopback) may answer plain http: nothing it
  // says crosses a network.
  const bool https = server.address.rfind("https://", 0) == 0;
  if (!IsWebAddress(server.address) || (!https && !IsLoopback(HostOf(server.address)))) {
    out.error = "not an https address: '" + log::Value(server.address) + "'";
    return out;
  }
  if (const auto unread = UnreadTimeFields(server.format); !unread.empty()) {
    out.error = "the format '" + server.format + "' has fields that are not read: " + unread;
    return out;
  }
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) {
    out.error = "no HTTP client";
    return out;
  }
  Transfer t;
  t.cancel = cancel;
  curl_easy_setopt(curl, CURLOPT_URL, server.address.c_str());
  // https only (plain http to loopback), and a redirect only to https; bounded in time and size.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (t.tooLong) {
    out.error = "answer longer than " + std::to_string(kMaxAnswer) + " bytes";
    return out;
  }
  if (rc != CURLE_OK) {
    out.error = curl_easy_strerror(rc);
    return out;
  }
  out.time = ParseTimeWithFormat(t.body, server.format);
  if (!out.time) {
    // The server's bytes are shown escaped and cut: they must not make lines of their own.
    out.error = "answer '" + log::Value(t.body, 80) + "' does not match the format '" + log::Value(server.format) + "'";
  }
  return out;
}

bool NetworkClock::running() const { return worker_.joinable(); }

NetworkClock::~NetworkClock() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void NetworkClock::Start(std::vector<TimeServer> servers, int attempts, std::chrono::milliseconds timeout) {
  // A finished worker stays joinable until Poll joins it, so Start is also ignored while a result
  // waits to be collected.
  if (worker_.joinable()) return;
  cancel_ = false;
  done_ = false;
  result_ = {};
  if (attempts < 1) attempts = 1;
  worker_ = std::thread([this, servers = std::move(servers), attempts, timeout] {
    Result r;
    for (const TimeServer& s : servers) {
      for (int a = 0; a < attempts && !cancel_; ++a) {
        TimeFetch f = FetchNetworkTime(s, timeout, &cancel_);
        if (f.time) {
          r.time = f.time;
          break;
        }
        r.failures.push_back({s.name, f.error});
      }
      if (r.time || cancel_) break;
    }
    std::lock_guard lock(mutex_);
    result_ = std::move(r);
    done_ = true;
  });
}

std::optional<NetworkClock::Result> NetworkClock::Poll() {
  if (!worker_.joinable() || !done_) return std::nullopt;
  worker_.join();
  std::lock_guard lock(mutex_);
  return std::move(result_);
}

}  // namespace engine
