#pragma once
// The time of day from network time servers: an HTTPS request whose answer
// body is a date and time in the server's own format. The servers are asked in list
// order, each up to a number of attempts, on a worker thread (in the browser: the
// browser's own fetch, answered between frames); the frame loop polls.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/iso_time.h"

namespace engine {

struct TimeServer {
  std::string name;     // shown in error lines
  std::string address;  // https only; plain http to a loopback host (a server on this machine)
  std::string format;   // date::parse format of the answer body, e.g. "%FT%T%Ez"
};

struct TimeFetch {
  std::optional<CalendarTime> time;
  std::string error;  // set when time is empty
};

// One blocking request. `cancel`, when set during the request, ends it early.
TimeFetch FetchNetworkTime(const TimeServer& server, std::chrono::milliseconds timeout,
                           const std::atomic<bool>* cancel = nullptr);

class NetworkClock {
public:
  struct Failure {
    std::string server;
    std::string error;
  };
  struct Result {
    std::optional<CalendarTime> time;  // empty: every attempt failed
    std::vector<Failure> failures;     // in the order they happened
  };

  NetworkClock() = default;
  ~NetworkClock();  // cancels a running request and waits for the worker
  NetworkClock(const NetworkClock&) = delete;
  NetworkClock& operator=(const NetworkClock&) = delete;

  // Starts asking; `attempts` per server, at least 1. A second Start while one runs is ignored.
  void Start(std::vector<TimeServer> servers, int attempts, std::chrono::milliseconds timeout);
  // Main thread: the result once the worker is done (then the clock is idle again).
  std::optional<Result> Poll();
  bool running() const;

private:
#ifdef __EMSCRIPTEN__
  struct Request;  // the browser's fetch in flight (network_time_web.cpp): no thread
  std::shared_ptr<Request> request_;
#else
  std::thread worker_;
#endif
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  Result result_;
};

}  // namespace engine
