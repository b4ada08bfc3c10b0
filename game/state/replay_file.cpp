/*
 * Turns a recorded ride into a compact little-endian byte string and back. Encoding writes a fixed
 * prefix, the header fields and the events as variable-length numbers, then patches the total
 * length into the prefix and appends a checksum over all the bytes before it. Decoding checks
 * magic, version, length and checksum before it parses the remaining fields, and bounds the values
 * it depends on as it reads. Both directions must keep the same field order and widths, so a
 * change to one needs the same change in the other.
 */
#include "game/state/replay_file.h"

#include <array>

namespace game {

namespace {

constexpr char kMagic[4] = {'S', 'B', 'R', 'P'};
constexpr std::size_t kMaxVersionText = 64;
constexpr std::uint16_t kMaxKey = 511;
// magic, format version, file length
constexpr std::size_t kPrefix = 4 + 2 + 4;

class Writer {
public:
  void U8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void U64(std::uint64_t v) { Le(v, 8); }
  // Seven bits per byte, lowest group first, with the top bit set on each byte except the last:
  // 300 becomes 0xAC 0x02.
  void Var(std::uint32_t v) {
    while (v >= 0x80) {
      U8(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<std::uint8_t>(v));
  }
  std::string out;

private:
  void Le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

class Reader {
public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool U8(std::uint8_t& v) {
    if (at_ >= b_.size()) return false;
    v = static_cast<std::uint8_t>(b_[at_++]);
    return true;
  }
  template <typename T>
  bool Le(T& v) {
    // at_ never passes the end, so this subtraction cannot wrap. On failure neither v nor the
    // position changes.
    if (b_.size() - at_ < sizeof(T)) return false;
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) x |= std::uint64_t{static_cast<std::uint8_t>(b_[at_ + i])} << (8 * i);
    at_ += sizeof(T);
    v = static_cast<T>(x);
    return true;
  }
  // At most five bytes; the value must fit 32 bits.
  bool Var(std::uint32_t& v) {
    std::uint64_t x = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      std::uint8_t byte = 0;
      if (!U8(byte)) return false;
      x |= std::uint64_t{byte & 0x7fu} << shift;
      if (!(byte & 0x80)) {
        // The fifth byte carries bits 28 to 34, so a value there above 0x0f exceeds 32 bits; the
        // 64-bit x keeps those bits for this test.
        if (x > 0xffffffffu) return false;
        v = static_cast<std::uint32_t>(x);
        return true;
      }
    }
    return false;
  }
  bool Text(std::string& s, std::size_t n) {
    if (b_.size() - at_ < n) return false;
    s.assign(b_.substr(at_, n));
    at_ += n;
    return true;
  }
  std::size_t at() const { return at_; }

private:
  std::string_view b_;
  std::size_t at_ = 0;
};

// Built once, on first use. Each entry is one byte value run through eight low-bit-first division
// steps, which lets the checksum advance a whole byte per lookup.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

ReplayDecode Refuse(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

// The start value makes leading zero bytes count. Empty input gives 0, because the final inversion
// cancels the start value.
std::uint32_t ReplayChecksum(std::string_view bytes) {
  std::uint32_t c = 0xffffffffu;
  for (char ch : bytes) c = CrcTable()[(c ^ static_cast<std::uint8_t>(ch)) & 0xffu] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

std::string EncodeReplay(const Replay& r) {
  Writer w;
  for (char c : kMagic) w.U8(static_cast<std::uint8_t>(c));
  w.U16(kReplayFormatVersion);
  w.U32(0);  // the file's length, filled in below
  // Cut to the limit DecodeReplay accepts, which also lets the length fit in one byte.
  const std::string version = r.gameVersion.substr(0, kMaxVersionText);
  w.U8(static_cast<std::uint8_t>(version.size()));
  for (char c : version) w.U8(static_cast<std::uint8_t>(c));
  w.U16(r.levelId);
  w.U32(r.contentChecksum);
  w.U8(r.vehicleId);
  w.U64(r.seed);
  w.U32(r.durationMs);
  w.U32(r.frames);
  w.U32(r.frameMicros);
  w.Var(static_cast<std::uint32_t>(r.events.size()));
  std::uint32_t last = 0;
  for (const ReplayEvent& e : r.events) {
    // Stores the distance from the previous event, so frames 100 and 130 become 100 and 30, one
    // byte each. The events must be in frame order, or the unsigned subtraction wraps.
    w.Var(e.frame - last);
    last = e.frame;
    // The low bit is the press state: key 32 pressed packs as 65, released as 64.
    w.Var(static_cast<std::uint32_t>(e.key) << 1 | (e.down ? 1u : 0u));
  }
  // The extra 4 counts the checksum still to be appended. The length goes to offset 6, after four
  // magic and two version bytes, and must be in place before the checksum is taken because the
  // checksum covers it.
  const std::uint32_t length = static_cast<std::uint32_t>(w.out.size() + 4);
  for (int i = 0; i < 4; ++i) w.out[6 + static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
  w.U32(ReplayChecksum(w.out));
  return w.out;
}

ReplayDecode DecodeReplay(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.substr(0, 4) != std::string_view(kMagic, 4))
    return Refuse(bytes.size() < 4 ? "cut short: " + std::to_string(bytes.size()) + " bytes, no replay header"
                                   : "not a replay file (no \"SBRP\" at its start)");
  Reader r(bytes);
  std::uint8_t skip = 0;
  for (int i = 0; i < 4; ++i) r.U8(skip);
  std::uint16_t format = 0;
  std::uint32_t length = 0;
  if (!r.Le(format) || !r.Le(length)) return Refuse("cut short: " + std::to_string(bytes.size()) + " bytes, no replay header");
  if (format != kReplayFormatVersion)
    return Refuse("format version " + std::to_string(format) + ", this game reads version " +
                  std::to_string(kReplayFormatVersion));
  if (bytes.size() < length)
    return Refuse("cut short: " + std::to_string(bytes.size()) + " of " + std::to_string(length) + " bytes");
  if (bytes.size() > length)
    return Refuse("damaged: " + std::to_string(bytes.size() - length) + " bytes after the replay's end");
  // From here the length equals the real size. At least 14 bytes are required, which keeps length
  // - 4 from wrapping below.
  if (length < kPrefix + 4) return Refuse("damaged: a length of " + std::to_string(length) + " bytes");
  std::uint32_t stored = 0;
  Reader tail(bytes.substr(length - 4));
  tail.Le(stored);
  if (stored != ReplayChecksum(bytes.substr(0, length - 4))) return Refuse("damaged: its checksum does not match");

  Replay out;
  const std::string_view body = bytes.substr(0, length - 4);
  Reader b(body);
  for (std::size_t i = 0; i < kPrefix; ++i) b.U8(skip);
  const std::string cut = "damaged: the header ends early";
  std::uint8_t versionLength = 0;
  // If the length byte itself is missing, versionLength stays 0 and the message is the general one
  // for a short header.
  if (!b.U8(versionLength) || versionLength > kMaxVersionText || !b.Text(out.gameVersion, versionLength))
    return Refuse(versionLength > kMaxVersionText ? "damaged: a game version of " + std::to_string(versionLength) + " bytes"
                                                  : cut);
  if (!b.Le(out.levelId) || !b.Le(out.contentChecksum) || !b.U8(out.vehicleId) || !b.Le(out.seed) ||
      !b.Le(out.durationMs) || !b.Le(out.frames) || !b.Le(out.frameMicros))
    return Refuse(cut);
  if (out.frameMicros < 1000 || out.frameMicros > 250000)
    return Refuse("damaged: a frame time of " + std::to_string(out.frameMicros) + " microseconds");
  std::uint32_t count = 0;
  if (!b.Var(count)) return Refuse(cut);
  // An event takes at least two bytes, so a count above the body's size cannot be genuine. Testing
  // it first bounds the memory reserved below.
  if (count > body.size()) return Refuse("damaged: " + std::to_string(count) + " input events in " +
                                         std::to_string(body.size()) + " bytes");
  out.events.reserve(count);
  std::uint32_t frame = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t delta = 0, packed = 0;
    if (!b.Var(delta) || !b.Var(packed)) return Refuse("damaged: input event " + std::to_string(i) + " ends early");
    // Compares with the frames left instead of adding first, so a huge delta cannot wrap past the
    // test. At frame 90 of 100, a delta of 10 is accepted and 11 is refused.
    if (delta > out.frames - frame || out.frames < frame)
      return Refuse("damaged: input event " + std::to_string(i) + " after the ride's last frame");
    frame += delta;
    if ((packed >> 1) > kMaxKey) return Refuse("damaged: input event " + std::to_string(i) + " names key " +
                                               std::to_string(packed >> 1));
    out.events.push_back({frame, static_cast<std::uint16_t>(packed >> 1), (packed & 1u) != 0});
  }
  if (b.at() != body.size()) return Refuse("damaged: bytes after the input events");
  return {std::move(out), ""};
}

}  // namespace game
