/*
 * Turns a CReplay into one string of bytes and back, and moves it to and from disk. Keys are
 * packed as runs and the clock as changes between frame lengths, and a hash of everything before
 * it closes the file. Decoding tests the magic, the version and that hash before it reads any
 * play, then goes through a Reader whose first fault sticks. encodePlay and decodePlay must name
 * the same fields in the same order, so a change to one needs the other and a new kReplayVersion.
 */
#include "game/replay_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/bytes.h"
#include "base/content_budget.h"
#include "base/plain_name.h"
#include "base/regular_file.h"
#include "gfx/seam_tap.h"

namespace {

// The ticks a frame may advance: far beyond any frame the game caps at 0.1 s, and small enough
// that no sum of them overflows.
constexpr int64_t kMaxTicks = int64_t{1} << 52;

// Shifting fixes the byte order on any machine: 0x01020304 is stored as 04 03 02 01.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
// Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02.
void putVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Moves the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
// For 3 this is 1 ^ -1, which is -2 again.
int64_t unzigzag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}
uint64_t bitsOf(double d) {
  uint64_t b = 0;
  std::memcpy(&b, &d, sizeof b);
  return b;
}
double doubleOf(uint64_t b) {
  double d = 0;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// Reads what the caller asks for, or fails once for good with the reason.
struct Reader {
  const uint8_t* at;
  const uint8_t* end;
  const char* fault = nullptr;

  size_t left() const { return static_cast<size_t>(end - at); }
  // The first reason is kept, and moving to the end leaves no bytes for later reads. Returns false
  // so that a caller can return it directly.
  bool fail(const char* why) {
    if (!fault) fault = why;
    at = end;
    return false;
  }
  bool take(size_t n, const uint8_t*& p) {
    if (fault || left() < n) return fail("it ends early");
    p = at;
    at += n;
    return true;
  }
  // A failed read gives 0, as in the readers below, so fault has to be looked at before the value
  // is relied on.
  uint32_t u32() {
    const uint8_t* p = nullptr;
    if (!take(4, p)) return 0;
    return le32(p);
  }
  uint64_t u64() {
    const uint8_t* p = nullptr;
    if (!take(8, p)) return 0;
    return le64(p);
  }
  uint16_t u16() {
    const uint8_t* p = nullptr;
    if (!take(2, p)) return 0;
    return le16(p);
  }
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t* p = nullptr;
      if (!take(1, p)) return 0;
      const uint64_t part = *p & 0x7Fu;
      // The tenth byte lands at shift 63, where one bit is left, so a part above 1 would not fit.
      // A tenth byte that asks for another ends the loop and fails as well.
      if (shift == 63 && part > 1) break;
      v |= part << shift;
      if ((*p & 0x80) == 0) return v;
    }
    fail("a number in it is too long");
    return 0;
  }
  double finite() {
    const double d = doubleOf(u64());
    if (!std::isfinite(d)) fail("a time in it is not a number");
    return d;
  }
};

// The frame count comes from keys alone; ticks must hold as many entries.
void encodePlay(std::string& out, const CReplayPlay& play) {
  put64(out, bitsOf(play.base));
  put64(out, bitsOf(play.seed));
  put64(out, bitsOf(play.attackTimer));
  put32(out, static_cast<uint32_t>(play.score));
  put32(out, play.latches);
  const size_t frames = play.keys.size();
  putVarint(out, frames);
  // Keys as runs: a player holds the same keys for many frames.
  std::string runs;
  uint64_t runCount = 0;
  for (size_t i = 0; i < frames;) {
    size_t j = i + 1;
    while (j < frames && play.keys[j] == play.keys[i]) ++j;
    runs.push_back(static_cast<char>(play.keys[i] & 0xFF));
    runs.push_back(static_cast<char>(play.keys[i] >> 8));
    // Five frames with one mask take three bytes: two of mask and one of length.
    putVarint(runs, j - i);
    ++runCount;
    i = j;
  }
  // The count stands before the runs but is known only after them, hence the separate string.
  putVarint(out, runCount);
  out += runs;
  // The clock as the change of each frame's length: frames of about one length take a byte.
  int64_t previous = 0, previousStep = 0;
  for (size_t i = 0; i < frames; ++i) {
    const int64_t step = play.ticks[i] - previous;
    // Ticks of 100, 200 and 301 are steps of 100, 100 and 101, stored as 100, 0 and 1.
    putVarint(out, zigzag(step - previousStep));
    previous = play.ticks[i];
    previousStep = step;
  }
  putVarint(out, play.checks.size());
  int64_t lastFrame = -1;
  for (const CReplayCheck& c : play.checks) {
    // Starting from -1, a check at frame 0 is stored as 1, so a gap of 0 never stands for a valid
    // check.
    putVarint(out, static_cast<uint64_t>(c.frame - lastFrame));
    lastFrame = c.frame;
    for (uint32_t v : c.values) put32(out, v);
  }
}

// Each count is held against the bytes that are left before memory is set aside for it, so what is
// allocated stays in proportion to the file.
bool decodePlay(Reader& r, CReplayPlay& play) {
  play.base = r.finite();
  play.seed = r.finite();
  play.attackTimer = r.finite();
  play.score = static_cast<int32_t>(r.u32());
  play.latches = r.u32();
  const uint32_t keyMask = (1u << kTapKeyCount) - 1;
  if (play.latches & ~keyMask) return r.fail("it latches a key it does not carry");
  const uint64_t frames = r.varint();
  // Every frame takes at least a byte of clock.
  if (r.fault || frames > r.left()) return r.fail("it counts more frames than it holds");
  const uint64_t runCount = r.varint();
  // A run covers at least one frame and takes at least three bytes, two of mask and one of length.
  if (r.fault || runCount > frames || runCount > r.left() / 3) {
    return r.fail("it counts more key runs than it holds");
  }
  play.keys.clear();
  play.keys.reserve(frames);
  for (uint64_t i = 0; i < runCount; ++i) {
    const uint16_t mask = r.u16();
    const uint64_t length = r.varint();
    if (r.fault) return false;
    if (mask & ~keyMask) return r.fail("it holds a key it does not carry");
    // The keys never outnumber frames, so this unsigned subtraction cannot wrap.
    if (length == 0 || length > frames - play.keys.size()) {
      return r.fail("its key runs do not add up to its frames");
    }
    play.keys.insert(play.keys.end(), length, mask);
  }
  if (play.keys.size() != frames) return r.fail("its key runs do not add up to its frames");
  play.ticks.clear();
  play.ticks.reserve(frames);
  int64_t previous = 0, previousStep = 0;
  for (uint64_t i = 0; i < frames; ++i) {
    const int64_t change = unzigzag(r.varint());
    if (r.fault) return false;
    // Bounding the change first keeps the addition below from overflowing.
    if (change > kMaxTicks || change < -kMaxTicks) return r.fail("a frame's time is out of range");
    const int64_t step = previousStep + change;
    // A step of 0 passes: the clock may stand still but not go back.
    if (step < 0 || step > kMaxTicks) return r.fail("a frame's time goes back or is out of range");
    if (previous > kMaxTicks - step) return r.fail("its clock runs out of range");
    previous += step;
    previousStep = step;
    play.ticks.push_back(previous);
  }
  const uint64_t checkCount = r.varint();
  constexpr size_t kCheckBytes = 1 + 4 * kCheckValues;
  if (r.fault || checkCount > frames || checkCount > r.left() / kCheckBytes) {
    return r.fail("it counts more checks than it holds");
  }
  play.checks.assign(checkCount, CReplayCheck{});
  int64_t lastFrame = -1;
  for (CReplayCheck& c : play.checks) {
    const uint64_t gap = r.varint();
    if (r.fault) return false;
    // With 100 frames and the last check at 98, a gap of 1 gives 99 and passes, while 2 is
    // refused. The gap is bounded before it is cast to a signed number.
    if (gap == 0 || gap > frames ||
        lastFrame + static_cast<int64_t>(gap) >= static_cast<int64_t>(frames)) {
      return r.fail("a check lies outside its frames");
    }
    lastFrame += static_cast<int64_t>(gap);
    c.frame = lastFrame;
    for (uint32_t& v : c.values) v = r.u32();
  }
  return !r.fault;
}

}  // namespace

// Takes the hash so far, so pieces can be chained; a new chain begins with kFnvStart.
uint64_t fnv1a(uint64_t hash, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string encodeReplay(const CReplay& replay) {
  std::string out(kReplayMagic, sizeof kReplayMagic);
  put32(out, kReplayVersion);
  put64(out, replay.contentHash);
  put32(out, static_cast<uint32_t>(replay.plays.size()));
  for (const CReplayPlay& play : replay.plays) encodePlay(out, play);
  put64(out, fnv1a(kFnvStart, out.data(), out.size()));
  return out;
}

// Returns -1 when done, or 0 with the reason in why and out left empty.
int32_t decodeReplay(const uint8_t* data, size_t size, CReplay& out, std::string& why) {
  out = CReplay{};
  if (!data || size < sizeof kReplayMagic + 4 ||
      std::memcmp(data, kReplayMagic, sizeof kReplayMagic) != 0) {
    why = "not a replay";
    return 0;
  }
  Reader r{data + sizeof kReplayMagic, data + size};
  const uint32_t version = r.u32();
  // Judged before the length and the check sum, because another version may lay out the rest
  // differently.
  if (version != kReplayVersion) {
    why = "a replay of version " + std::to_string(version) + ", this game reads version " +
          std::to_string(kReplayVersion);
    return 0;
  }
  // The smallest whole file: the magic, then version, content hash, play count and check sum.
  if (size < sizeof kReplayMagic + 4 + 8 + 4 + 8) {
    why = "damaged: it ends early";
    return 0;
  }
  const uint64_t stored = le64(data + size - 8);
  if (fnv1a(kFnvStart, data, size - 8) != stored) {
    why = "damaged: its check sum does not match";
    return 0;
  }
  // The check sum is cut off so that it is not read as part of a play.
  r.end = data + size - 8;
  out.contentHash = r.u64();
  const uint32_t plays = r.u32();
  if (!r.fault && (plays == 0 || plays > kReplayMaxPlays)) r.fail("it counts no plays or too many");
  if (!r.fault) out.plays.resize(plays);
  for (uint32_t i = 0; i < plays && !r.fault; ++i) decodePlay(r, out.plays[i]);
  if (!r.fault && r.left() != 0) r.fail("it goes on after its last play");
  if (r.fault) {
    why = std::string("damaged: ") + r.fault;
    out = CReplay{};
    return 0;
  }
  return -1;
}

int32_t readReplayFile(const std::string& path, CReplay& out, std::string& why) {
  std::vector<uint8_t> bytes;
  const CFileReadError error = readRegularFile(path, kReplayFileCap, bytes);
  if (error != kReadDone) {
    why = escapedText(path) + ": " + fileReadReason(error, kReplayFileCap);
    return 0;
  }
  std::string reason;
  if (!decodeReplay(bytes.data(), bytes.size(), out, reason)) {
    why = escapedText(path) + ": " + reason;
    return 0;
  }
  return -1;
}

// Writes beside the target and renames over it at the end, so a failed write leaves the earlier
// file as it was.
int32_t writeReplayFile(const std::string& path, const CReplay& replay, std::string& why) {
  const std::string bytes = encodeReplay(replay);
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    why = escapedText(path) + ": " + std::strerror(errno);
    return 0;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Kept now because fclose may change errno.
  const int writeError = errno;
  // fclose comes first so that the file is closed in either case; it also flushes, so a full disk
  // may show only here.
  if (std::fclose(file) != 0 || !written) {
    why = escapedText(path) + ": " + std::strerror(written ? errno : writeError);
    std::remove(temporary.c_str());
    return 0;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    why = escapedText(path) + ": " + error.message();
    std::remove(temporary.c_str());
    return 0;
  }
  return -1;
}
