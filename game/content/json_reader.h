#pragma once
// Reads fields of a JSON object with their ranges, recording an error (with the field's
// path) for every field that is missing, of the wrong kind or out of range, and for any
// field the format does not know (a misspelt name must not pass silently). A bad value
// reads as the default so reading can go on and report the rest.
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "game/content/content_error.h"

namespace game::content {

using Json = nlohmann::json;

// What a value looks like in an error: the JSON text, shortened; "nothing" when absent.
// Bounded in depth and length, so a hostile value costs no more than a short one.
std::string Shown(const Json* value);

// The limits a content file is held to before it is parsed.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;
inline constexpr std::size_t kMaxNesting = 64;  // the formats nest a handful of levels

// Checks a file's text before it is parsed into values: its size, nesting no deeper than
// kMaxNesting, no field name twice in one object (JSON lets the last one win silently),
// no control bytes in a field name, and well-formed JSON. Every fault found goes into
// `errors` with its path; false when there was one.
bool CheckStructure(const std::string& text, ErrorList& errors);

class Reader {
public:
  static constexpr float kAny = std::numeric_limits<float>::max();
  // A box's sides: a millimetre up to ten kilometres.
  static constexpr float kMinSize = 0.001f;
  static constexpr float kMaxSize = 10000.0f;

  Reader(const Json& value, std::string path, ErrorList& errors);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool ok() const { return isObject_; }
  bool Has(const char* key) const;
  const std::string& path() const { return path_; }
  ErrorList& errors() { return errors_; }
  std::string PathOf(const char* key) const;

  // Number in [lo, hi]; with `required` false a missing field reads `fallback`.
  float Number(const char* key, float fallback, float lo = -kAny, float hi = kAny, bool required = false);
  // A number strictly above `lo` (sizes, radii, durations that cannot be 0).
  float Positive(const char* key, float fallback, bool required = false, float lo = 0.0f);
  int Integer(const char* key, int fallback, int lo, int hi, bool required = false);
  bool Bool(const char* key, bool fallback);
  std::string Text(const char* key, const std::string& fallback, bool required = false);
  std::string OneOf(const char* key, const std::vector<std::string>& allowed, const std::string& fallback,
                    bool required = false);
  glm::vec3 Vec3(const char* key, glm::vec3 fallback, bool required = false);
  glm::vec3 Size3(const char* key, glm::vec3 fallback, bool required = false);  // kMinSize..kMaxSize each
  glm::vec2 Vec2(const char* key, glm::vec2 fallback);
  glm::vec4 Color(const char* key, glm::vec4 fallback);  // [r, g, b] or [r, g, b, a], each 0..1
  std::vector<float> Numbers(const char* key, const std::vector<float>& fallback, std::size_t minCount,
                             std::size_t maxCount, float lo = -kAny, float hi = kAny);
  std::vector<std::string> Texts(const char* key);

  // Calls `read` with a reader on the object `key` when it is present (and an object).
  bool Object(const char* key, const std::function<void(Reader&)>& read, bool required = false);
  static constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

  // Calls `read` for each element (each must be an object) of the array `key`; a list of
  // more than `maxCount` elements is refused whole.
  void Each(const char* key, const std::function<void(Reader&, std::size_t)>& read, bool required = false,
            std::size_t minCount = 0, std::size_t maxCount = kAnyCount);
  // Each element of `key` read as a point [x, y, z].
  std::vector<glm::vec3> Points(const char* key, std::size_t minCount, bool required = false,
                                std::size_t maxCount = kAnyCount);
  // A rotation [pitch, yaw, roll] in degrees, each within +-`limit`.
  glm::vec3 Rotation(const char* key, glm::vec3 fallback, float limit = 360.0f);

  // Marks `key` as known without reading it.
  void Skip(const char* key);

private:
  const Json* Get(const char* key);
  std::optional<glm::vec3> ReadVec3(const Json& v, const std::string& path);

  const Json& value_;
  std::string path_;
  ErrorList& errors_;
  bool isObject_ = false;
  std::set<std::string> used_;
};

}  // namespace game::content
