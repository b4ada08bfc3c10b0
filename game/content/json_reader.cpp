/*
 * Turns one JSON object into typed values while gathering every problem into a shared ErrorList
 * instead of stopping at the first. Each typed read goes through Get, which marks the key as used,
 * then checks kind and range, and either converts the value or records an error and hands back the
 * fallback. Nested objects and array elements get a child Reader with a longer path and the same
 * error list. When a Reader goes out of scope, its destructor reports the keys that were never
 * asked for, so all reads and Skip calls must happen before then. The JSON value and the error
 * list are held by reference and must outlive the Reader.
 */
#include "game/content/json_reader.h"

#include <cmath>
#include <cstdio>

namespace game::content {

namespace {

// %g drops trailing zeros, so 0.50 shows as "0.5" and 3.0 as "3".
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// An end equal to kAny counts as open and is left out of the text: (0, kAny) gives "a number >=
// 0", while (0, 1) gives "a number from 0 to 1". Numbers cuts off the leading "a number ", so
// these wordings must keep that prefix.
std::string RangeText(float lo, float hi) {
  if (lo == -Reader::kAny && hi == Reader::kAny) return "a number";
  if (hi == Reader::kAny) return "a number >= " + Num(lo);
  if (lo == -Reader::kAny) return "a number <= " + Num(hi);
  return "a number from " + Num(lo) + " to " + Num(hi);
}

// The kind is tested first because get<double>() throws on a value that is not a number.
bool IsNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

// Text longer than 48 characters keeps its first 45 and gains three dots, so the result is never
// longer than 48.
std::string Shown(const Json* value) {
  if (value == nullptr) return "nothing";
  std::string s = value->dump();
  if (s.size() > 48) s = s.substr(0, 45) + "...";
  return s;
}

// A value that is not an object is reported once, here. After that Get returns null for every key,
// so optional reads quietly give their fallbacks; callers test ok() first to avoid "nothing"
// errors for required fields.
Reader::Reader(const Json& value, std::string path, ErrorList& errors)
    : value_(value), path_(std::move(path)), errors_(errors), isObject_(value.is_object()) {
  if (!isObject_) errors_.Add(path_, "an object { ... }", Shown(&value));
}

// Compares the object's keys with those marked in used_. Keys that begin with "//" are let
// through, which gives level files a way to hold notes. A non-object has no keys to walk and was
// already reported by the constructor.
Reader::~Reader() {
  if (!isObject_) return;
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (!used_.contains(it.key()) && it.key().rfind("//", 0) != 0)
      errors_.Add(PathOf(it.key().c_str()), "a field this format knows", "the unknown field \"" + it.key() + "\"");
  }
}

// The top-level Reader can have an empty path, which adds no leading dot. Below it the parts join
// up, as in "pieces[2].size".
std::string Reader::PathOf(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

// Does not mark the key as used: a field that is only tested with Has still ends up reported as
// unknown unless it is also read or skipped.
bool Reader::Has(const char* key) const { return isObject_ && value_.contains(key); }

// The key is marked before anything is checked, so a field with a bad value gets its own error and
// not a second one as an unknown field. A field written as null is found and returned, so the
// typed readers report it as the wrong kind and not as missing.
const Json* Reader::Get(const char* key) {
  used_.insert(key);
  if (!isObject_) return nullptr;
  auto it = value_.find(key);
  return it == value_.end() ? nullptr : &*it;
}

void Reader::Skip(const char* key) { used_.insert(key); }

// Both bounds are inclusive and are compared as double, before the value is narrowed to float. The
// fallback is returned as given, without a range check.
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
  if (!IsNumber(*v) || v->get<double>() <= lo) {
    errors_.Add(PathOf(key), want, Shown(v));
    return fallback;
  }
  return v->get<float>();
}

// Only numbers written as integers pass, so 3.0 is refused. The range is checked as long long
// before narrowing to int, so 3000000000 is reported instead of wrapping.
int Reader::Integer(const char* key, int fallback, int lo, int hi, bool required) {
  const Json* v = Get(key);
  const std::string want = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return fallback;
  }
  if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi) {
    errors_.Add(PathOf(key), want, Shown(v));
    return fallback;
  }
  return v->get<int>();
}

// There is no conversion from other kinds: 0, 1 and "true" are all errors.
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
  if (!v->is_string()) {
    errors_.Add(PathOf(key), "a text", Shown(v));
    return fallback;
  }
  return v->get<std::string>();
}

// Matching is exact, including case. A wrong kind and an unlisted text both fall through to the
// same error, which lists the choices, for example: one of "box", "ramp".
std::string Reader::OneOf(const char* key, const std::vector<std::string>& allowed, const std::string& fallback,
                          bool required) {
  std::string want = "one of";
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

// Takes a full path instead of a key so that Points can name a single element. The empty result
// leaves the choice to the caller: Vec3 puts its fallback there, Points leaves the element out.
std::optional<glm::vec3> Reader::ReadVec3(const Json& v, const std::string& path) {
  // The size test must come before the indexing, since reading past the end of a const JSON array
  // is undefined.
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

// Repeats the shape test of ReadVec3 so that a wrong shape and a part at or below 0 give one error
// with the same wording. One bad part rejects the whole vector.
glm::vec3 Reader::Size3(const char* key, glm::vec3 fallback, bool required) {
  const Json* v = Get(key);
  const char* want = "three numbers above 0 [x, y, z]";
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), want, "nothing");
    return fallback;
  }
  if (!v->is_array() || v->size() != 3 || !IsNumber((*v)[0]) || !IsNumber((*v)[1]) || !IsNumber((*v)[2]) ||
      (*v)[0].get<double>() <= 0 || (*v)[1].get<double>() <= 0 || (*v)[2].get<double>() <= 0) {
    errors_.Add(PathOf(key), want, Shown(v));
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
  // Once good is false, the && skips the remaining tests, and IsNumber guards each get<double>()
  // in the same way.
  if (good)
    for (const Json& c : *v) good = good && IsNumber(c) && c.get<double>() >= 0 && c.get<double>() <= 1;
  if (!good) {
    errors_.Add(PathOf(key), "a colour [r, g, b] or [r, g, b, a], each from 0 to 1", Shown(v));
    return fallback;
  }
  // Three parts mean an opaque colour: [1, 0, 0] reads as (1, 0, 0, 1).
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
}

std::vector<float> Reader::Numbers(const char* key, const std::vector<float>& fallback, std::size_t minCount,
                                   std::size_t maxCount, float lo, float hi) {
  const Json* v = Get(key);
  if (v == nullptr) return fallback;
  // Counts 2 and 4 with a range of 0 to 1 give "a list of 2 to 4 numbers, each from 0 to 1"; equal
  // counts name just one.
  std::string want = "a list of " + std::to_string(minCount) +
                     (maxCount == minCount ? "" : " to " + std::to_string(maxCount)) + " numbers";
  // substr(9) removes "a number ". The condition is needed: with both ends open RangeText returns
  // only the 8 characters "a number", and substr(9) would throw.
  if (lo != -kAny || hi != kAny) want += ", each " + RangeText(lo, hi).substr(9);
  // The list is taken whole or not at all; one bad element gives the fallback for the entire list.
  bool good = v->is_array() && v->size() >= minCount && v->size() <= maxCount;
  if (good)
    for (const Json& n : *v) good = good && IsNumber(n) && n.get<double>() >= lo && n.get<double>() <= hi;
  if (!good) {
    errors_.Add(PathOf(key), want, Shown(v));
    return fallback;
  }
  return v->get<std::vector<float>>();
}

// A missing field and a bad one both give an empty list, but only the bad one is recorded.
std::vector<std::string> Reader::Texts(const char* key) {
  const Json* v = Get(key);
  if (v == nullptr) return {};
  bool good = v->is_array();
  if (good)
    for (const Json& n : *v) good = good && n.is_string();
  if (!good) {
    errors_.Add(PathOf(key), "a list of texts", Shown(v));
    return {};
  }
  return v->get<std::vector<std::string>>();
}

bool Reader::Object(const char* key, const std::function<void(Reader&)>& read, bool required) {
  const Json* v = Get(key);
  if (v == nullptr) {
    if (required) errors_.Add(PathOf(key), "an object { ... }", "nothing");
    return false;
  }
  // The child's destructor runs as this method returns, after the callback has done its reads, and
  // that is when unknown fields inside the object are reported.
  Reader child(*v, PathOf(key), errors_);
  if (!child.ok()) return false;
  read(child);
  // True means the object was there and was read; fields inside it may still have recorded errors.
  return true;
}

void Reader::Each(const char* key, const std::function<void(Reader&, std::size_t)>& read, bool required,
                  std::size_t minCount) {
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
  for (std::size_t i = 0; i < v->size(); ++i) {
    // A fresh child for each element keeps its used keys apart from its neighbours'. An element
    // that is not an object is reported and skipped, but the index still counts it: [{}, 5, {}]
    // calls read with 0 and 2.
    Reader child((*v)[i], PathOf(key) + "[" + std::to_string(i) + "]", errors_);
    if (child.ok()) read(child, i);
  }
}

// minCount is checked against the length of the JSON array. Elements that are not points are
// reported and left out, so the returned list can be shorter than minCount.
std::vector<glm::vec3> Reader::Points(const char* key, std::size_t minCount, bool required) {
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
  for (std::size_t i = 0; i < v->size(); ++i)
    if (auto p = ReadVec3((*v)[i], PathOf(key) + "[" + std::to_string(i) + "]")) out.push_back(*p);
  return out;
}

}  // namespace game::content
