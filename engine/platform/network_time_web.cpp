// The network clock in the browser: no threads and no blocking request; each attempt is
// the browser's fetch, whose answer arrives between frames and moves on to the next.
#include <emscripten/fetch.h>

#include <cstring>

#include "engine/platform/device_services.h"
#include "engine/platform/network_time.h"

namespace engine {

namespace {
constexpr std::size_t kMaxAnswer = 4096;  // a time answer is a line, not a page
}

TimeFetch FetchNetworkTime(const TimeServer& server, std::chrono::milliseconds, const std::atomic<bool>*) {
  TimeFetch out;
  out.error = "no blocking request in the browser ('" + server.name + "'): use NetworkClock";
  return out;
}

struct NetworkClock::Request {
  std::vector<TimeServer> servers;
  int attempts = 1;
  std::chrono::milliseconds timeout{};
  std::size_t server = 0;
  int attempt = 0;
  Result result;
  bool done = false;
  bool cancelled = false;
  emscripten_fetch_t* fetch = nullptr;
  // Keeps the request alive while the browser holds a fetch of it.
  std::shared_ptr<Request> self;

  void Next() {
    while (server < servers.size() && !cancelled) {
      const TimeServer& s = servers[server];
      if (attempt >= attempts) {
        ++server;
        attempt = 0;
        continue;
      }
      ++attempt;
      std::string bad;
      if (!IsWebAddress(s.address)) bad = "not an http or https address: '" + s.address + "'";
      else if (const auto unread = UnreadTimeFields(s.format); !unread.empty())
        bad = "the format '" + s.format + "' has fields that are not read: " + unread;
      if (!bad.empty()) {
        result.failures.push_back({s.name, bad});
        continue;
      }
      emscripten_fetch_attr_t attr;
      emscripten_fetch_attr_init(&attr);
      std::strcpy(attr.requestMethod, "GET");
      attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
      attr.timeoutMSecs = static_cast<unsigned long>(timeout.count());
      attr.userData = this;
      attr.onsuccess = [](emscripten_fetch_t* f) { static_cast<Request*>(f->userData)->Answered(f, true); };
      attr.onerror = [](emscripten_fetch_t* f) { static_cast<Request*>(f->userData)->Answered(f, false); };
      fetch = emscripten_fetch(&attr, s.address.c_str());
      if (fetch != nullptr) return;  // the answer calls Answered
      result.failures.push_back({s.name, "the browser refused the request"});
    }
    done = true;
    self.reset();  // may end this object
  }

  void Answered(emscripten_fetch_t* f, bool ok) {
    fetch = nullptr;
    const TimeServer& s = servers[server];
    std::string body;
    if (ok && f->data != nullptr) body.assign(f->data, static_cast<std::size_t>(f->numBytes));
    const unsigned short status = f->status;
    emscripten_fetch_close(f);
    std::string error;
    if (cancelled) {
      done = true;
      self.reset();
      return;
    }
    if (!ok || status < 200 || status >= 300) {
      error = status == 0 ? "no answer (offline, timed out or refused by the browser)"
                          : "HTTP status " + std::to_string(status);
    } else if (body.size() > kMaxAnswer) {
      error = "answer longer than " + std::to_string(kMaxAnswer) + " bytes";
    } else if (auto t = ParseTimeWithFormat(body, s.format)) {
      result.time = t;
      done = true;
      self.reset();
      return;
    } else {
      error = "answer '" + body.substr(0, 80) + "' does not match the format '" + s.format + "'";
    }
    result.failures.push_back({s.name, error});
    Next();
  }
};

bool NetworkClock::running() const { return request_ != nullptr; }

NetworkClock::~NetworkClock() {
  // A fetch still out is left to the browser; its answer finds the request cancelled.
  if (request_) request_->cancelled = true;
}

void NetworkClock::Start(std::vector<TimeServer> servers, int attempts, std::chrono::milliseconds timeout) {
  if (request_) return;
  auto r = std::make_shared<Request>();
  r->servers = std::move(servers);
  r->attempts = attempts < 1 ? 1 : attempts;
  r->timeout = timeout;
  r->self = r;
  request_ = r;
  r->Next();
}

std::optional<NetworkClock::Result> NetworkClock::Poll() {
  if (!request_ || !request_->done) return std::nullopt;
  Result out = std::move(request_->result);
  request_.reset();
  return out;
}

}  // namespace engine
