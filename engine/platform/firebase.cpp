/*
 * Answers a dependency check and records analytics events in place of the real SDK. A request is
 * only stored; the LateFrame hook that Attach installs calls Deliver with the world's real time,
 * and Deliver waits out the configured delay before handing the outcome to the callback thread.
 * Until Attach is called, a request just stays pending. Text settings choose the outcome and the
 * delay.
 */
#include "engine/platform/firebase.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/script_number.h"
#include "engine/core/world.h"

namespace engine {

namespace {

constexpr std::array<std::pair<std::string_view, DependencyStatus>, 8> kStatuses{{
    {"available", DependencyStatus::Available},
    {"disabled", DependencyStatus::UnavailableDisabled},
    {"invalid", DependencyStatus::UnavailableInvalid},
    {"missing", DependencyStatus::UnavailableMissing},
    {"permission", DependencyStatus::UnavailablePermission},
    {"updating", DependencyStatus::UnavailableUpdating},
    {"updaterequired", DependencyStatus::UnavailableUpdaterequired},
    {"other", DependencyStatus::UnavailableOther},
}};

// Set and Check share this parser, so both accept the same input; with a null `s` it only
// validates. An empty return means accepted, and a rejected value leaves the settings as they
// were.
std::string Apply(FirebaseStandIn::Settings* s, std::string_view key, std::string_view value) {
  if (key == "status") {
    for (auto [name, status] : kStatuses)
      if (name == value) {
        if (s) s->status = status;
        return "";
      }
    return "status wants available, disabled, invalid, missing, permission, updating, updaterequired or other, got '" +
           std::string(value) + "'";
  }
  if (key == "check") {
    if (value != "ok" && value != "fails") return "check wants ok or fails, got '" + std::string(value) + "'";
    if (s) s->checkFails = value == "fails";
    return "";
  }
  if (key == "latency") {
    const auto v = ScriptNumber(value, 0, 3600);
    if (!v) return "latency wants seconds from 0 to 3600, got '" + std::string(value) + "'";
    if (s) s->checkSeconds = *v;
    return "";
  }
  return "unknown firebase setting '" + std::string(key) + "' (status, check, latency)";
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, for instance one cast from an integer.
  return "UnavailableOther";
}

void FirebaseStandIn::Attach(World& world) {
  World* w = &world;
  hook_ = world.AddHook(Phase::LateFrame, HookOrder::AnalyticsSdk, [this, w](double) { Deliver(w->clock().realTime); });
}

void FirebaseStandIn::CheckAndFixDependenciesAsync(std::function<void(std::optional<DependencyStatus>)> continuation) {
  // One slot only: a second request before delivery replaces the first, whose continuation then
  // never runs, and the delay starts over.
  pending_ = std::move(continuation);
  dueSet_ = false;
}

void FirebaseStandIn::Deliver(double realTime) {
  if (!pending_) return;
  if (!dueSet_) {
    // The delay counts from the first frame that sees the request.
    due_ = realTime + settings.checkSeconds;
    dueSet_ = true;
  }
  // With checkSeconds 2 and a first frame at 10.0, due_ is 12.0; the small tolerance keeps
  // rounding from costing an extra frame.
  if (realTime + 1e-9 < due_) return;
  auto continuation = std::move(pending_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly; checkPending
  // and the next frame rely on that.
  pending_ = nullptr;
  std::optional<DependencyStatus> status;
  // Read at delivery, so a status changed during the wait still counts, while a changed latency
  // does not.
  if (!settings.checkFails) status = settings.status;
  thread_.Run({[continuation = std::move(continuation), status] { continuation(status); }});
}

void FirebaseStandIn::LogEvent(std::string_view name) {
  // Events logged before collection is enabled are dropped, not queued.
  if (!collectionEnabled_) return;
  sent_.CustomEvent(name);
}

std::string FirebaseStandIn::Set(std::string_view key, std::string_view value) { return Apply(&settings, key, value); }
std::string FirebaseStandIn::Check(std::string_view key, std::string_view value) { return Apply(nullptr, key, value); }

}  // namespace engine
