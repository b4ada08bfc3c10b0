/*
 * Content JSON is handled in two passes here. CheckStructure first runs over the raw text with a
 * SAX handler that keeps a stack of the open containers, builds no values and stops at the first
 * fault. Reader then wraps one object of the parsed values: a typed read fetches its field through
 * Get, which notes the key as known, then checks kind and range and records a fault in the shared
 * ErrorList under the field's path. Object and Each make child readers for nested objects. Unknown
 * fields are reported by the destructor, so the error list is complete only once the readers are
 * gone.
 */
#include "game/content/json_reader.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"

namespace game::content {

namespace {

// %g keeps six significant digits and drops trailing zeros, so 360 prints as "360" and 0.5 as
// "0.5" in the messages.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// An end equal to kAny counts as open and is left out, so the largest float never shows up in a
// message. Each result starts with "a number", which Numbers relies on when it cuts the first nine
// characters off.
std::string RangeText(float lo, float hi) {
  if (lo == -Reader::kAny && hi == Reader::kAny) return "a number";
  if (hi == Reader::kAny) return "a number >= " + Num(lo);
  if (lo == -Reader::kAny) return "a number <= " + Num(hi);
  return "a number from " + Num(lo) + " to " + Num(hi);
}

// A number the game can hold: finite as a float, and 0 or at least the smallest normal
// float (a denormal such as 5e-324 reads as 0, or slows every sum it enters).
bool IsNumber(const Json& v) {
  if (!v.is_number()) return false;
  // The test is made on the double, before any narrowing: 1e39 is finite as a double but above
  // FLT_MAX, so it is refused here instead of turning into infinity as a float.
  const double d = std::fabs(v.get<double>());
  return std::isfinite(d) && d <= FLT_MAX && (d == 0.0 || d >= FLT_MIN);
}

// Texts are names, ids and addresses: a control byte (a NUL above all, which cuts the
// text short wherever it is handed on as a C string) has no place in one.
bool HasControlBytes(const std::string& text) {
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
  // fall below 0x20 and get accented names refused.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

constexpr std::size_t kShownBytes = 48;

// The JSON text of `v` into `out` until it holds more than kShownBytes; containers below
// a few levels show as "[...]" / "{...}", so the walk is bounded whatever `v` holds.
void Brief(const Json& v, std::string& out, int depth) {
  // Depth counts from 0 at the outermost value, and a non-empty container at depth 3 is no longer
  // opened: [[[[1]]]] comes out as [[[[...]]]]. The text may run past kShownBytes, and Shown takes
  // that as the sign to shorten it.
  if (out.size() > kShownBytes) return;
  if (v.is_array() || v.is_object()) {
    const bool array = v.is_array();
    if (depth >= 3 && !v.empty()) {
      out += array ? "[...]" : "{...}";
      return;
    }
    out += array ? '[' : '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end() && out.size() <= kShownBytes; ++it) {
      if (!first) out += ',';
      first = false;
      // With the replace handler, invalid UTF-8 comes out as a replacement character; the
      // library's default would throw while an error message is being written.
      if (!array) out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ":";
      Brief(*it, out, depth + 1);
    }
    out += array ? ']' : '}';
    return;
  }
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    // One byte more than the limit is kept, so a long string still ends up over kShownBytes and
    // gets its "...". The cut can fall inside a multi-byte character, which the replace handler
    // absorbs.
    out += Json(text.substr(0, kShownBytes + 1)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += v.dump();  // a number, true, false or null
}

// Follows the parse, keeping the path to where it is, so each fault can say where.
class StructureCheck : public nlohmann::json_sax<Json> {
public:
  explicit StructureCheck(ErrorList& errors) : errors_(errors) {}

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  // The name goes into the frame before the checks, so Path() already ends in the offending field.
  // Returning false ends the parse, here and in the other handlers.
  bool key(string_t& name) override {
    Frame& f = frames_.back();
    f.key = name;
    const std::string shown = Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (HasControlBytes(name)) {
      f.key = engine::log::Value(name);  // the path is printed: no raw control bytes in it
      errors_.Add(Path(), "a field name without control characters", shown);
      return false;
    }
    if (!f.keys.insert(name).second) {
      errors_.Add(Path(), "each field once in an object", shown + " again");
      return false;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // A syntax error, or a number too large for a double.
    const std::string what = e.what();
    // The library puts a bracketed exception id in front of its message. Searching for "parse
    // error" with a space skips the id, which spells it with an underscore, and keeps the part
    // with the position; with neither phrase found, the whole message is kept.
    auto at = what.find("parse error");
    if (at == std::string::npos) at = what.find("number overflow");
    errors_.Add("", "well-formed JSON", at == std::string::npos ? what : what.substr(at));
    return false;
  }

private:
  // One open object or array. `key` and `keys` serve objects, `index` serves arrays.
  struct Frame {
    bool object = false;
    std::string key;       // objects: the field being read
    std::size_t index = 0;  // arrays: the element being read
    std::set<std::string> keys;
  };

  // Called when a value is complete, so `index` is the position of the element that comes next. In
  // {"a":[1,{"b":2}]} the 1 moves the index to 1, and a fault at b is reported as a[1].b.
  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  bool Open(bool object) {
    // Tested before the push: 64 open containers are allowed and the 65th is refused.
    if (frames_.size() >= kMaxNesting) {
      errors_.Add(Path(), "at most " + std::to_string(kMaxNesting) + " levels of nesting", "deeper nesting");
      return false;
    }
    frames_.push_back({object, {}, 0, {}});
    return true;
  }
  bool Close() {
    // The container has to be popped first, because Value() must then count it as one finished
    // element of the array around it.
    frames_.pop_back();
    return Value();
  }
  std::string Path() const {
    std::string p;
    for (const Frame& f : frames_) {
      if (f.object) {
        // Both parts are needed: a field may really be named "", and then `keys` is no longer
        // empty. Only the innermost frame can be without a field, since a nested container opens
        // after its key.
        if (f.key.empty() && f.keys.empty()) break;  // no field read yet
        if (!p.empty()) p += '.';
        p += f.key;
      } else {
        p += "[" + std::to_string(f.index) + "]";
      }
    }
    return p;
  }

  ErrorList& errors_;
  std::vector<Frame> frames_;
};

}  // namespace

std::string Shown(const Json* value) {
  if (value == nullptr) return "nothing";
  std::string s;
  Brief(*value, s, 0);
  // Three bytes make room for the dots, so a shortened text is 45 + 3 = 48 bytes long.
  if (s.size() > kShownBytes) s = s.substr(0, kShownBytes - 3) + "...";
  return s;
}

bool CheckStructure(const std::string& text, ErrorList& errors) {
  // The size is tested before the parser sees the text. A file of exactly 16 MB passes, and the
  // shift by 20 turns the byte limit into the 16 in the message.
  if (text.size() > kMaxFileBytes) {
    errors.Add("", "a file of at most " + std::to_string(kMaxFileBytes >> 20) + " MB",
               std::to_string(text.size()) + " bytes");
    return false;
  }
  StructureCheck check(errors);
  const std::size_t before = errors.errors.size();
  const bool ok = Json::sax_parse(text, &check, nlohmann::json::input_format_t::json, true, true);
  // Makes sure that a false result comes with at least one recorded error.
  if (!ok && errors.errors.size() == before) errors.Add("", "well-formed JSON", "a file that could not be read");
  return ok;
}

// The value and the error list are held by reference and must outlive the reader. A value of the
// wrong kind is reported once here; test ok() before reading, or each required field adds a
// further "nothing" error.
Reader::Reader(const Json& value, std::string path, ErrorList& errors)
    : value_(value), path_(std::move(path)), errors_(errors), isObject_(value.is_object()) {
  if (!isObject_) errors_.Add(path_, "an object { ... }", Shown(&value));
}

// A field counts as known once it has been asked for, so one that is read only in some cases needs
// Skip in the others. Names starting with "//" are let through as remarks.
Reader::~Reader() {
  if (!isObject_) return;
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (!used_.contains(it.key()) && it.key().rfind("//", 0) != 0)
      errors_.Add(PathOf(it.key().c_str()), "a field this format knows", "the unknown field \"" + it.key() + "\"");
  }
}

std::string Reader::PathOf(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

// Does not mark the field as known: one that is only tested with Has is still reported as unknown
// at the end.
bool Reader::Has(const char* key) const { return isObject_ && value_.contains(key); }

// The key is noted even when the field is absent or turns out bad, so a bad field gives one error
// and not a second as unknown. A JSON null is a present value: it yields a pointer and then fails
// the kind check.
const Json* Reader::Get(const char* key) {
  used_.insert(key);
  if (!isObject_) return nullptr;
  auto it = value_.find(key);
  return it == value_.end() ? nullptr : &*it;
}

void Reader::Skip(const char* key) { used_.insert(key); }

// Both ends are included. The fallback is returned as given, without being held to the range.
float Reader::Number(const char* key, float fallback, float lo, float hi, bool required) {
  const Json* v = Get(key);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), RangeText(lo, hi), "nothing");
    return fallback;
  }
  if (!IsNumber(*v) || v->get<double>() < lo || v->get<double>() > hi) {
    errors_.Add(PathOf(key), RangeText(lo, hi), Shown(v));
    return fallback;
  }
  return v->get<float>();
}

float Reader::Positive(const char* key, float fallback, bool required, float lo) {
  const Json* v = Get(key);
  const std::string want = "a number above " + Num(lo);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return fallback;
  }
  // Equality with `lo` is refused, which is what sets this apart from Number. With `lo` at 0 the
  // smallest value accepted is FLT_MIN, because IsNumber refuses anything smaller.
  if (!IsNumber(*v) || v->get<double>() <= lo) {
    errors_.Add(PathOf(key), want, Shown(v));
    return fallback;
  }
  return v->get<float>();
}

int Reader::Integer(const char* key, int fallback, int lo, int hi, bool required) {
  const Json* v = Get(key);
  const std::string want = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return fallback;
  }
  // An unsigned value past the signed range would wrap negative when read as signed.
  const bool wraps = v->is_number_unsigned() && v->get<unsigned long long>() > std::numeric_limits<long long>::max();
  // The library counts signed and unsigned values as integers but not 3.0 or 4e2, so those are
  // refused even though they are whole. `wraps` must come before the signed reads:
  // 18446744073709551615 would read as -1 and could land inside the range.
  if (!v->is_number_integer() || wraps || v->get<long long>() < lo || v->get<long long>() > hi) {
    errors_.Add(PathOf(key), want, Shown(v));
    return fallback;
  }
  return v->get<int>();
}

bool Reader::Bool(const char* key, bool fallback) {
  const Json* v = Get(key);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) {
    errors_.Add(PathOf(key), "true or false", Shown(v));
    return fallback;
  }
  return v->get<bool>();
}

std::string Reader::Text(const char* key, const std::string& fallback, bool required) {
  const Json* v = Get(key);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), "a text", "nothing");
    return fallback;
  }
  if (!v->is_string() || HasControlBytes(v->get_ref<const std::string&>())) {
    errors_.Add(PathOf(key), "a text without control characters", Shown(v));
    return fallback;
  }
  return v->get<std::string>();
}

std::string Reader::OneOf(const char* key, const std::vector<std::string>& allowed, const std::string& fallback,
                          bool required) {
  std::string want = "one of";
  // Builds the list for the message: for "a" and "b" it reads one of "a", "b".
  for (std::size_t i = 0; i < allowed.size(); ++i) want += (i ? ", \"" : " \"") + allowed[i] + "\"";
  const Json* v = Get(key);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return fallback;
  }
  if (v->is_string()) {
    for (const std::string& a : allowed)
      if (a == v->get<std::string>()) return a;
  }
  errors_.Add(PathOf(key), want, Shown(v));
  return fallback;
}

std::optional<glm::vec3> Reader::ReadVec3(const Json& v, const std::string& path) {
  // The size is tested before the elements, since indexing a const array past its end is
  // undefined. The path comes in ready-made because Points passes one with an index, such as
  // line[3].
  if (!v.is_array() || v.size() != 3 || !IsNumber(v[0]) || !IsNumber(v[1]) || !IsNumber(v[2])) {
    errors_.Add(path, "three numbers [x, y, z]", Shown(&v));
    return std::nullopt;
  }
  return glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

glm::vec3 Reader::Vec3(const char* key, glm::vec3 fallback, bool required) {
  const Json* v = Get(key);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), "three numbers [x, y, z]", "nothing");
    return fallback;
  }
  return ReadVec3(*v, PathOf(key)).value_or(fallback);
}

glm::vec3 Reader::Rotation(const char* key, glm::vec3 fallback, float limit) {
  const Json* v = Get(key);
  if (v == nullptr) return fallback;
  bool good = v->is_array() && v->size() == 3;
  // The loop runs only on an array of three, and IsNumber comes before get, which would throw on a
  // text.
  if (good)
    for (const Json& c : *v) good = good && IsNumber(c) && std::fabs(c.get<double>()) <= limit;
  if (!good) {
    errors_.Add(PathOf(key), "three angles [pitch, yaw, roll] from -" + Num(limit) + " to " + Num(limit), Shown(v));
    return fallback;
  }
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

glm::vec3 Reader::Size3(const char* key, glm::vec3 fallback, bool required) {
  const Json* v = Get(key);
  const char* want = "three numbers above 0 [x, y, z]";
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return fallback;
  }
  // Two stages give two messages: 0 or -2 is told to be above 0, while 0.0005 passes this test and
  // is then refused by the size range below.
  if (!v->is_array() || v->size() != 3 || !IsNumber((*v)[0]) || !IsNumber((*v)[1]) || !IsNumber((*v)[2]) ||
      (*v)[0].get<double>() <= 0 || (*v)[1].get<double>() <= 0 || (*v)[2].get<double>() <= 0) {
    errors_.Add(PathOf(key), want, Shown(v));
    return fallback;
  }
  for (const Json& c : *v)
    if (c.get<double>() < kMinSize || c.get<double>() > kMaxSize) {
      errors_.Add(PathOf(key), "three sizes from " + Num(kMinSize) + " to " + Num(kMaxSize) + " [x, y, z]", Shown(v));
      return fallback;
    }
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

glm::vec2 Reader::Vec2(const char* key, glm::vec2 fallback) {
  const Json* v = Get(key);
  if (v == nullptr) return fallback;
  if (!v->is_array() || v->size() != 2 || !IsNumber((*v)[0]) || !IsNumber((*v)[1])) {
    errors_.Add(PathOf(key), "two numbers [u, v]", Shown(v));
    return fallback;
  }
  return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

glm::vec4 Reader::Color(const char* key, glm::vec4 fallback) {
  const Json* v = Get(key);
  if (v == nullptr) return fallback;
  bool good = v->is_array() && (v->size() == 3 || v->size() == 4);
  if (good)
    for (const Json& c : *v) good = good && IsNumber(c) && c.get<double>() >= 0 && c.get<double>() <= 1;
  if (!good) {
    errors_.Add(PathOf(key), "a colour [r, g, b] or [r, g, b, a], each from 0 to 1", Shown(v));
    return fallback;
  }
  // Three components mean an opaque colour: [1, 0, 0] reads as (1, 0, 0, 1).
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
}

std::vector<float> Reader::Numbers(const char* key, const std::vector<float>& fallback, std::size_t minCount,
                                   std::size_t maxCount, float lo, float hi) {
  const Json* v = Get(key);
  if (v == nullptr) return fallback;
  std::string want = "a list of " + std::to_string(minCount) +
                     (maxCount == minCount ? "" : " to " + std::to_string(maxCount)) + " numbers";
  // substr(9) drops "a number " so the range can follow "each": 2 to 4 values from 0 to 1 read "a
  // list of 2 to 4 numbers, each from 0 to 1". With both ends open RangeText has only eight
  // characters and the cut would throw, hence the test.
  if (lo != -kAny || hi != kAny) want += ", each " + RangeText(lo, hi).substr(9);
  bool good = v->is_array() && v->size() >= minCount && v->size() <= maxCount;
  if (good)
    for (const Json& n : *v) good = good && IsNumber(n) && n.get<double>() >= lo && n.get<double>() <= hi;
  if (!good) {
    errors_.Add(PathOf(key), want, Shown(v));
    return fallback;
  }
  return v->get<std::vector<float>>();
}

// One bad entry refuses the whole list. Absent and refused both give an empty list; only the
// recorded error tells them apart.
std::vector<std::string> Reader::Texts(const char* key) {
  const Json* v = Get(key);
  if (v == nullptr) return {};
  bool good = v->is_array();
  if (good)
    for (const Json& n : *v) good = good && n.is_string() && !HasControlBytes(n.get_ref<const std::string&>());
  if (!good) {
    errors_.Add(PathOf(key), "a list of texts without control characters", Shown(v));
    return {};
  }
  return v->get<std::vector<std::string>>();
}

// True means that `read` has run, not that its fields were good. The child reader is destroyed on
// return, after `read`, and that is when its unknown fields are reported.
bool Reader::Object(const char* key, const std::function<void(Reader&)>& read, bool required) {
  const Json* v = Get(key);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), "an object { ... }", "nothing");
    return false;
  }
  Reader child(*v, PathOf(key), errors_);
  if (!child.ok()) return false;
  read(child);
  return true;
}

void Reader::Each(const char* key, const std::function<void(Reader&, std::size_t)>& read, bool required,
                  std::size_t minCount, std::size_t maxCount) {
  const Json* v = Get(key);
  const std::string want = minCount > 0 ? "a list of at least " + std::to_string(minCount) + " objects" : "a list";
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return;
  }
  if (!v->is_array() || v->size() < minCount) {
    errors_.Add(PathOf(key), want, Shown(v));
    return;
  }
  if (v->size() > maxCount) {
    errors_.Add(PathOf(key), "a list of at most " + std::to_string(maxCount) + " entries",
                std::to_string(v->size()) + " entries");
    return;
  }
  for (std::size_t i = 0; i < v->size(); ++i) {
    // An element that is not an object is reported by the child's constructor and skipped. `i`
    // stays the position in the file, so the indices `read` receives can have gaps.
    Reader child((*v)[i], PathOf(key) + "[" + std::to_string(i) + "]", errors_);
    if (child.ok()) read(child, i);
  }
}

std::vector<glm::vec3> Reader::Points(const char* key, std::size_t minCount, bool required, std::size_t maxCount) {
  const Json* v = Get(key);
  const std::string want = "a list of at least " + std::to_string(minCount) + " points [x, y, z]";
  std::vector<glm::vec3> out;
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return out;
  }
  if (!v->is_array() || v->size() < minCount) {
    errors_.Add(PathOf(key), want, Shown(v));
    return out;
  }
  if (v->size() > maxCount) {
    errors_.Add(PathOf(key), "a list of at most " + std::to_string(maxCount) + " points",
                std::to_string(v->size()) + " points");
    return out;
  }
  // A bad point is reported and left out, so after an error the result can be shorter than the
  // list, and even shorter than `minCount`.
  for (std::size_t i = 0; i < v->size(); ++i)
    if (auto p = ReadVec3((*v)[i], PathOf(key) + "[" + std::to_string(i) + "]")) out.push_back(*p);
  return out;
}

}  // namespace game::content
