#pragma once
// The replay file: the plays of one run, each as the seam's answers frame by frame (the keys
// held and the frame's clock) with the state it should reach at checks along the way, and the
// hash of the content it was played on. The format is in docs/replays.md.
//
// decodeReplay reads from memory, so that it can be tested and fuzzed without a disk; a file
// that is damaged, of another version or hostile is refused with one line saying why.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char kReplayMagic[8] = {'M', 'A', 'R', 'U', 'K', 'R', 'P', 'L'};
constexpr uint32_t kReplayVersion = 1;
// A file holds at most this many plays; a run that plays more keeps the last ones.
constexpr uint32_t kReplayMaxPlays = 1024;

// What a check compares, in this order; the names are those a differing playback reports.
constexpr int32_t kCheckValues = 8;
constexpr const char* kCheckNames[kCheckValues] = {
    "score",   "ship armour", "ship shield",      "ship position",
    "enemies", "enemy state", "random generator", "frame clock",
};

struct CReplayCheck {
  int64_t frame = 0;  // taken after this frame of the play (0 is the first)
  uint32_t values[kCheckValues] = {};
};

struct CReplayPlay {
  // What the world held that play does not set itself, at the play's first frame.
  double base = 0.0;                 // the clock (seconds)
  double seed = 0.0;                 // the random generator's seed
  double attackTimer = 0.0;          // the director's, which runs over plays
  int32_t score = 0;                 // the score, which runs over plays
  uint32_t latches = 0;              // bit i: key kTapKeys[i] latched by the one-shot key test
  std::vector<uint16_t> keys;        // per frame: bit i, key kTapKeys[i] held
  std::vector<int64_t> ticks;        // per frame: the clock in ticks from base, never going back
  std::vector<CReplayCheck> checks;  // by frame, rising
};

struct CReplay {
  uint64_t contentHash = 0;
  std::vector<CReplayPlay> plays;
};

std::string encodeReplay(const CReplay& replay);
// -1 with out filled; 0 with why set to one line (out is then unspecified).
int32_t decodeReplay(const uint8_t* data, size_t size, CReplay& out, std::string& why);
// The file, within kReplayFileCap; why names the file.
int32_t readReplayFile(const std::string& path, CReplay& out, std::string& why);
// Written beside and renamed over path, so that a failed write leaves the old file whole.
int32_t writeReplayFile(const std::string& path, const CReplay& replay, std::string& why);

// FNV-1a, 64 bits: the file's own check and the content's hash.
uint64_t fnv1a(uint64_t hash, const void* data, size_t size);
constexpr uint64_t kFnvStart = 14695981039346656037ull;
