// The replay file: what is written reads back the same, a long play stays small, and a damaged,
// foreign or hostile file is refused with a reason.
#include "game/replay_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gfx/seam_tap.h"
#include "support/temp_dir.h"

namespace {

// A play of frames frames at about 80 per second: keys that change every few frames, frame
// lengths that wander, a check every 50 frames.
CReplayPlay madePlay(uint32_t seed, int64_t frames) {
  std::mt19937 random(seed);
  CReplayPlay play;
  play.base = 12.345678;
  play.seed = 12.345678;
  play.attackTimer = 3.25;
  play.score = 1200;
  play.latches = 0b101;
  uint16_t keys = 0;
  int64_t ticks = 2000;  // the level's loading
  for (int64_t f = 0; f < frames; ++f) {
    // The mask keeps the drawn keys within the low kTapKeyCount bits, since the reader refuses a
    // play that holds a key outside the ones the file carries.
    if (random() % 12 == 0) keys = static_cast<uint16_t>(random() & ((1u << kTapKeyCount) - 1));
    play.keys.push_back(keys);
    // Steps of 120 to 139 ticks keep the clock rising, as the reader refuses one that goes back.
    ticks += 120 + static_cast<int64_t>(random() % 20);
    play.ticks.push_back(ticks);
    // With 700 frames the checks fall on 49, 99 and so on up to 699, where both conditions hold
    // but add just one check. With a single frame only the second condition holds, giving a check
    // on frame 0.
    if (f % 50 == 49 || f == frames - 1) {
      CReplayCheck check;
      check.frame = f;
      for (uint32_t& v : check.values) v = static_cast<uint32_t>(random());
      play.checks.push_back(check);
    }
  }
  return play;
}

// The refusal cases lean on these sizes: the first play's last frame is 699, so a check moved to
// frame 700 lies just past the end. The second play covers the shortest case, one frame with one
// check.
CReplay madeReplay() {
  CReplay replay;
  replay.contentHash = 0x0123456789ABCDEFull;
  replay.plays.push_back(madePlay(1, 700));
  replay.plays.push_back(madePlay(2, 1));
  return replay;
}

// Doubles are compared by their bytes, so a value that merely compares equal, such as 0.0 against
// -0.0, does not pass. The size assertions come before the indexing they protect, and a failed one
// leaves only this function, not the test that called it.
void expectSame(const CReplay& a, const CReplay& b) {
  EXPECT_EQ(a.contentHash, b.contentHash);
  ASSERT_EQ(a.plays.size(), b.plays.size());
  for (size_t i = 0; i < a.plays.size(); ++i) {
    const CReplayPlay& x = a.plays[i];
    const CReplayPlay& y = b.plays[i];
    EXPECT_EQ(std::memcmp(&x.base, &y.base, sizeof x.base), 0);
    EXPECT_EQ(std::memcmp(&x.seed, &y.seed, sizeof x.seed), 0);
    EXPECT_EQ(std::memcmp(&x.attackTimer, &y.attackTimer, sizeof x.attackTimer), 0);
    EXPECT_EQ(x.score, y.score);
    EXPECT_EQ(x.latches, y.latches);
    EXPECT_EQ(x.keys, y.keys);
    EXPECT_EQ(x.ticks, y.ticks);
    ASSERT_EQ(x.checks.size(), y.checks.size());
    for (size_t c = 0; c < x.checks.size(); ++c) {
      EXPECT_EQ(x.checks[c].frame, y.checks[c].frame);
      for (int32_t v = 0; v < kCheckValues; ++v) {
        EXPECT_EQ(x.checks[c].values[v], y.checks[c].values[v]);
      }
    }
  }
}

bool decode(const std::string& bytes, CReplay& out, std::string& why) {
  return decodeReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, why) != 0;
}

// The file's own check sum made right again after a change, so that the change itself is read.
std::string resealed(std::string bytes) {
  // The last 8 bytes are dropped as the old sum, so the input must have at least that many.
  // Callers that have already cut the sum off append "12345678" to be dropped here. The new sum
  // covers everything before it and is stored lowest byte first.
  bytes.resize(bytes.size() - 8);
  const uint64_t sum = fnv1a(kFnvStart, bytes.data(), bytes.size());
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));
  return bytes;
}

TEST(ReplayFile, ReadsBackWhatItWrote) {
  const CReplay replay = madeReplay();
  CReplay read;
  std::string why;
  ASSERT_TRUE(decode(encodeReplay(replay), read, why)) << why;
  expectSame(replay, read);

  TempDir dir;
  ASSERT_TRUE(writeReplayFile("a.mrp", replay, why)) << why;
  // The file is read into the replay that already holds the decoded plays, so reading has to
  // replace them: appending would give four plays instead of two.
  ASSERT_TRUE(readReplayFile("a.mrp", read, why)) << why;
  expectSame(replay, read);
  EXPECT_FALSE(std::filesystem::exists("a.mrp.part"));
}

TEST(ReplayFile, TenMinutesOfPlayTakeUnder200KB) {
  CReplay replay;
  // This is 48000 frames with 960 checks, so the limit of 204800 bytes leaves a little over four
  // bytes a frame, checks included.
  replay.plays.push_back(madePlay(7, 10 * 60 * 80));
  EXPECT_LT(encodeReplay(replay).size(), 200u * 1024u);
}

TEST(ReplayFile, RefusesDamagedForeignAndHostileFiles) {
  const std::string good = encodeReplay(madeReplay());
  // The first play starts at byte 24, after the 8-byte mark, the version at byte 8, the content
  // hash and the play count at byte 20. The cases below patch bytes by these offsets, so a change
  // of layout must be followed here.
  const size_t firstPlay = 8 + 4 + 8 + 4;
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
    const char* reason;
  };
  // The change is made before encoding, so the bad value is written under a matching check sum and
  // needs no resealing. It also means that encodeReplay must write such values without refusing
  // them.
  const auto withPlay = [](const std::function<void(CReplayPlay&)>& change) {
    CReplay replay = madeReplay();
    change(replay.plays[0]);
    return encodeReplay(replay);
  };
  const std::vector<Case> cases = {
      {"empty", [] { return std::string(); }, "not a replay"},
      {"another kind of file", [] { return std::string("BM\x36\0\0\0", 6); }, "not a replay"},
      {"another version",
       [&] {
         std::string b = good;
         // The sum is left stale on purpose: the reason expected is the version, so the reader has
         // to look at the version before the check sum.
         b[8] = 2;
         return b;
       },
       "a replay of version 2, this game reads version 1"},
      {"cut short", [&] { return good.substr(0, good.size() / 2); }, "check sum"},
      {"a byte changed",
       [&] {
         std::string b = good;
         b[good.size() / 2] ^= 0x10;
         return b;
       },
       "check sum"},
      {"cut short and sealed",
       [&] { return resealed(good.substr(0, firstPlay + 10) + "12345678"); }, "ends early"},
      {"bytes after the last play",
       [&] { return resealed(good.substr(0, good.size() - 8) + "x" + "12345678"); },
       "goes on after its last play"},
      {"no plays", [] { return encodeReplay(CReplay{}); }, "no plays or too many"},
      {"too many plays",
       [&] {
         std::string b = good;
         b[20] = b[21] = b[22] = b[23] = '\xFF';
         return resealed(b);
       },
       "no plays or too many"},
      {"a key it does not carry",
       [&] { return withPlay([](CReplayPlay& p) { p.keys[3] = 0x8000; }); },
       "holds a key it does not carry"},
      {"a latch it does not carry",
       [&] { return withPlay([](CReplayPlay& p) { p.latches = 0x8000; }); },
       "latches a key it does not carry"},
      {"a clock that goes back",
       [&] { return withPlay([](CReplayPlay& p) { p.ticks[10] = p.ticks[9] - 1; }); }, "goes back"},
      {"a time that is not a number",
       [&] {
         return withPlay([](CReplayPlay& p) { p.base = std::numeric_limits<double>::infinity(); });
       },
       "not a number"},
      {"a check after its last frame",
       [&] { return withPlay([](CReplayPlay& p) { p.checks.back().frame = 700; }); },
       "outside its frames"},
      {"two checks on one frame",
       [&] { return withPlay([](CReplayPlay& p) { p.checks[1].frame = p.checks[0].frame; }); },
       "outside its frames"},
      {"more frames than bytes",
       [&] {
         std::string b = good;
         // The frame count's varint, right after the play's fixed 32 bytes.
         b[firstPlay + 32] = '\xFF';
         b[firstPlay + 33] = '\xFF';
         // The bytes FF FF 7F give seven bits each, lowest first, and the clear top bit of 7F ends
         // the number: 2097151 frames. The real count, 700, takes two bytes, so the third one
         // overwrites data after it, but the count alone must get the file refused.
         b[firstPlay + 34] = '\x7F';
         return resealed(b);
       },
       "counts more frames than it holds"},
  };
  for (const Case& c : cases) {
    CReplay out;
    std::string why;
    EXPECT_FALSE(decode(c.bytes(), out, why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    // A reason has to stay on one line.
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.what;
  }
}

TEST(ReplayFile, ReadingNamesTheFileAndItsFault) {
  TempDir dir;
  // The length is passed because the text holds zero bytes. After the mark and a valid version 1
  // only two bytes are left, so the file ends inside its header, and that is reported rather than
  // a wrong check sum.
  dir.write("bad.mrp", std::string("MARUKRPL\x01\0\0\0\0\0", 14));
  CReplay out;
  std::string why;
  EXPECT_FALSE(readReplayFile("bad.mrp", out, why));
  EXPECT_EQ(why, "bad.mrp: damaged: it ends early");
  std::filesystem::create_directory("folder.mrp");
  EXPECT_FALSE(readReplayFile("folder.mrp", out, why));
  EXPECT_EQ(why, "folder.mrp: no regular file");
  // Only the path at the front of this reason is checked; the wording after it is left open.
  EXPECT_FALSE(writeReplayFile("no/such/folder/x.mrp", madeReplay(), why));
  EXPECT_NE(why.find("no/such/folder/x.mrp: "), std::string::npos) << why;
}

}  // namespace
