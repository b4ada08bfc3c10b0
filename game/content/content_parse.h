#pragma once
// Reading content from JSON: each file says what it is ("kind": "level", "vehicle" or
// "settings"); every fault goes into the file's error list with its field path.
#include <filesystem>
#include <variant>

#include "game/content/content_data.h"
#include "game/content/content_error.h"
#include "game/content/json_reader.h"

namespace game::content {

inline constexpr int kFormatVersion = 1;
inline constexpr int kVehicleCount = 7;  // the garage's places, owned through "Car001".."Car007"
inline constexpr float kWorldLimit = 5000.0f;  // metres from the origin a position may lie
inline constexpr std::size_t kMaxPieces = 10000;  // entries of one list of a level
inline constexpr float kMaxTimeLimit = 3600.0f;   // seconds

LevelData ParseLevel(const Json& json, ErrorList& errors);
VehicleData ParseVehicle(const Json& json, ErrorList& errors);
GameSettingsData ParseSettings(const Json& json, ErrorList& errors);

// The checks across fields: names that must refer to something, a finish, and a course
// that a vehicle cannot leave without landing in water or a "Fall" volume.
void CheckLevel(const LevelData& level, ErrorList& errors);

using ContentFile = std::variant<std::monostate, LevelData, VehicleData, GameSettingsData>;

// Reads and checks one file. `errors.file` is set to `shownName` (the path as the
// player gave it). On any error the result is still returned, for reporting only.
ContentFile LoadContentFile(const std::filesystem::path& file, ErrorList& errors);
ContentFile ParseContent(const std::string& text, ErrorList& errors);

}  // namespace game::content
