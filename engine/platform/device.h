#pragma once
// The device the game runs on, as the phone's services would report it: model name,
// Android API level, memory, network reachability and sharing a text. On the desktop
// every reading is a setting (defaults below) so that tests, players and scenario
// scripts can play any device; a share is logged, recorded and, when a window is open,
// put on the clipboard. (Opening addresses is DeviceServices' business.)
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Raised when a reading needs a platform class this build does not have.
class PlatformError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct SharedText {
  std::string subject;
  std::string text;
};

class Device {
public:
  Device();

  std::string model = "Linux PC";
  // Android API level; none: the build has no Android version class (reads throw).
  std::optional<int> apiLevel = 30;
  int memoryMB = 4096;  // total system memory; the default is this machine's
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;

  // The API level, as read from the platform's version class; throws PlatformError
  // when there is none.
  int ApiLevel() const;
  bool online() const { return reachability != NetworkReachability::NotReachable; }

  // Shares a text with a subject through the system share sheet (desktop: clipboard
  // through SDL when its video part is running, the log, and the record).
  void ShareText(std::string_view subject, std::string_view text);
  // The last kKeptShares shares, oldest first.
  static constexpr std::size_t kKeptShares = 64;
  const std::vector<SharedText>& shares() const { return shares_; }

  // Settings by name: "model" TEXT, "api" N or "none", "memory" MB,
  // "network" none|mobile|wifi. Returns "" or what is wrong with the value.
  std::string Set(std::string_view key, std::string_view value);
  static std::string Check(std::string_view key, std::string_view value);

private:
  std::vector<SharedText> shares_;
};

}  // namespace engine
