// A hostile replay file read as --replay, --verify and --timedemo read it: refused with a reason,
// or read into plays that write back to a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/replay_file.h"

namespace {

bool same(const CReplay& a, const CReplay& b) {
  if (a.contentHash != b.contentHash || a.plays.size() != b.plays.size()) return false;
  for (size_t i = 0; i < a.plays.size(); ++i) {
    const CReplayPlay& x = a.plays[i];
    const CReplayPlay& y = b.plays[i];
    if (std::memcmp(&x.base, &y.base, sizeof x.base) != 0 || x.score != y.score ||
        x.latches != y.latches || x.keys != y.keys || x.ticks != y.ticks ||
        x.checks.size() != y.checks.size()) {
      return false;
    }
    for (size_t c = 0; c < x.checks.size(); ++c) {
      if (x.checks[c].frame != y.checks[c].frame ||
          std::memcmp(x.checks[c].values, y.checks[c].values, sizeof x.checks[c].values) != 0) {
        return false;
      }
    }
  }
  return true;
}

void readOne(const uint8_t* data, size_t size) {
  CReplay replay;
  std::string why;
  if (!decodeReplay(data, size, replay, why)) {
    if (why.empty() || why.find('\n') != std::string::npos) __builtin_trap();
    return;
  }
  // What was read is within what the file could hold.
  for (const CReplayPlay& play : replay.plays) {
    if (play.keys.size() != play.ticks.size() || play.keys.size() > size) __builtin_trap();
  }
  const std::string again = encodeReplay(replay);
  CReplay reread;
  if (!decodeReplay(reinterpret_cast<const uint8_t*>(again.data()), again.size(), reread, why) ||
      !same(replay, reread)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readOne(data, size);
  // Sealed again, so that the mutations reach past the file's own check sum.
  if (size >= 8) {
    std::string sealed(reinterpret_cast<const char*>(data), size);
    const uint64_t sum = fnv1a(kFnvStart, sealed.data(), size - 8);
    for (int i = 0; i < 8; ++i) sealed[size - 8 + i] = static_cast<char>(sum >> (8 * i));
    readOne(reinterpret_cast<const uint8_t*>(sealed.data()), size);
  }
  return 0;
}
