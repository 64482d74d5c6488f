/*
 * Takes plays down as key masks and clock ticks, one of each per frame, and feeds them back
 * through the same tap so that the game's own code runs again. One session object holds the state
 * of both directions: replayFrameStart arms the tap before a frame, and replayFrameEnd stores or
 * checks what the frame did. Both directions prepare the world through startWorld. takeCheck
 * condenses the world into a few values at intervals, so a playback that drifts stops at the first
 * check that differs.
 */
#include "game/replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/bmp_writer.h"
#include "base/content_budget.h"
#include "base/content_mods.h"
#include "base/regular_file.h"
#include "base/scan_codes.h"
#include "game/game.h"
#include "game/machines.h"
#include "gfx/platform.h"
#include "gfx/seam_tap.h"
#include "objects/enemy.h"
#include "objects/player.h"
#include "runtime/key_edges.h"

namespace {

// 32768 frames, about nine minutes at 60 frames a second.
constexpr size_t kFramesReserved = size_t{1} << 15;

enum Keeping : int32_t { kKeepNothing, kKeepRecent, kKeepInFile };

// playing is 0 when idle, 1 between replayPlayBack and the first frame, and -1 while frames are
// fed; recording is 0 or -1.
struct CReplaySession {
  Keeping keeping = kKeepNothing;
  std::string target;  // the folder or the file
  CReplay kept;        // --record: this run's plays so far
  // Taking a play down.
  int32_t recording = 0;
  CReplayPlay play;
  int64_t lastCheckTicks = 0;
  // Playing back.
  int32_t playing = 0;
  ReplayShowing showing = kReplayInWindow;
  CReplay replay;
  size_t playIndex = 0;
  size_t frame = 0;
  size_t nextCheck = 0;
  int32_t exact = 0;
  int64_t framesShown = 0;
  double startedAt = 0.0;
  double secondsShown = 0.0;
  double playShownAt = 0.0;  // when the play's first frame was shown (device seconds)
  int32_t toldPartWay = 0;   // the line on a play --record does not get has been written
};

CReplaySession& session() {
  static CReplaySession s;
  return s;
}

uint64_t bitsOf(double d) {
  uint64_t b = 0;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// Mixes the high half into the low one so that all 64 bits count: 0x0000000100000003 gives 1 ^ 3 =
// 2.
uint32_t fold(uint64_t h) {
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// Works on the bits of the number, so the smallest rounding drift shows, and 0.0 and -0.0 differ.
uint64_t hashDouble(uint64_t h, double d) {
  const uint64_t b = bitsOf(d);
  return fnv1a(h, &b, sizeof b);
}

uint64_t hashInt(uint64_t h, int32_t v) {
  return fnv1a(h, &v, sizeof v);
}

// The tap is off around the read so that the session's own timing is neither answered from a
// replay nor taken down as a frame's time; the earlier setting is then put back.
double deviceSeconds() {
  SeamTap& tap = seamTap();
  const int32_t on = tap.on;
  tap.on = 0;
  const double now = platTimer();
  tap.on = on;
  return now;
}

// The world as a play starts: what runs over plays is set, what would burn on is put out.
void startWorld(CGame& g, const CReplayPlay& play) {
  g.score = play.score;
  g.frameDelta = 0.0;  // the demo's last, until play's first frame times itself
  g.director.attackTimer = play.attackTimer;
  // Bit i stands for kTapKeys[i]: a mask of 5 latches keys 0 and 2 and clears the others,
  // including latches left from before the play.
  for (int32_t i = 0; i < kTapKeyCount; ++i) {
    keyLatch[kTapKeys[i]] = ((play.latches >> i) & 1u) != 0 ? -1 : 0;
  }
  platSeedRandom(play.seed);
  // A demo's explosions would draw on the generator in play.
  std::vector<CParticleBurst>().swap(g.particles.bursts);
  g.particles.burstCount = 0;
  createCanvases(g.particles);
  // Both directions start from the play's base, so no time from before the play enters the
  // particles' clock.
  g.particles.lastTime = play.base;
}

// The inverse of the loop in startWorld; both must walk kTapKeys in the same order.
uint32_t latchesNow() {
  uint32_t latches = 0;
  for (int32_t i = 0; i < kTapKeyCount; ++i) {
    if (keyLatch[kTapKeys[i]] != 0) latches |= 1u << i;
  }
  return latches;
}

// Takes down what carries over from before the play, then runs startWorld on those same values, so
// the recorded play goes through the preparation its playback will get.
void startRecording(CGame& g) {
  CReplaySession& s = session();
  s.play = CReplayPlay{};
  s.play.base = deviceSeconds();
  s.play.seed = s.play.base;
  s.play.attackTimer = g.director.attackTimer;
  s.play.score = g.score;
  s.play.latches = latchesNow();
  // Room for minutes of frames, so that a play's frames rarely allocate.
  s.play.keys.reserve(kFramesReserved);
  s.play.ticks.reserve(kFramesReserved);
  startWorld(g, s.play);
  SeamTap& tap = seamTap();
  // The fresh tap comes first: a base set before it would be lost.
  tap = SeamTap{};
  tap.base = s.play.base;
  s.lastCheckTicks = 0;
  s.recording = -1;
}

// Without the leading zero, 9 would sort after 10 in the replay names.
std::string twoDigits(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

// Kept replays sort by name in the order they were played.
std::string recentName(int32_t score) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return std::to_string(local.tm_year + 1900) + "-" + twoDigits(local.tm_mon + 1) + "-" +
         twoDigits(local.tm_mday) + "_" + twoDigits(local.tm_hour) + "-" + twoDigits(local.tm_min) +
         "-" + twoDigits(local.tm_sec) + "_score_" + std::to_string(score);
}

// Writes the new replay first and prunes afterwards, so a failed write costs none of the kept
// ones.
void keepRecent(const CReplay& replay, int32_t score) {
  CReplaySession& s = session();
  std::error_code error;
  std::filesystem::create_directories(s.target, error);
  if (error) {
    std::fprintf(stderr, "maruk: the replay is not kept: %s: %s\n", s.target.c_str(),
                 error.message().c_str());
    return;
  }
  const std::string stem = s.target + "/" + recentName(score);
  std::string path = stem + ".mrp";
  // Plays that end within one second: the later sorts after ('_' after '.').
  for (int n = 2; std::filesystem::exists(path, error) && n < 100; ++n) {
    path = stem + "_" + twoDigits(n) + ".mrp";
  }
  std::string why;
  if (!writeReplayFile(path, replay, why)) {
    std::fprintf(stderr, "maruk: the replay is not kept: %s\n", why.c_str());
    return;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(s.target, error)) {
    const std::string name = entry.path().filename().string();
    // Only regular files with something before the ending count, so other files in the folder are
    // neither counted nor removed.
    if (entry.is_regular_file(error) && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".mrp") == 0) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  // The oldest names come first. With 22 files and kReplaysKept at 20, i takes 0 and 1 and those
  // two go; with 20 or fewer none does. Adding on the left avoids an unsigned subtraction that
  // would wrap below zero.
  for (size_t i = 0; i + kReplaysKept < names.size(); ++i) {
    std::filesystem::remove(s.target + "/" + names[i], error);
  }
}

void finishRecording(CGame& g) {
  CReplaySession& s = session();
  s.recording = 0;
  seamTap().on = 0;
  const auto frames = static_cast<int64_t>(s.play.keys.size());
  // The last frame gets a check of its own, so a drift after the last regular one is still found.
  // With 120 frames that is frame 119; if it has a check already, a second would make a gap of 0,
  // which decodePlay refuses.
  if (s.play.checks.empty() || s.play.checks.back().frame + 1 != frames) {
    CReplayCheck check;
    check.frame = frames - 1;
    takeCheck(g, check);
    s.play.checks.push_back(check);
  }
  if (s.keeping == kKeepInFile) {
    s.kept.contentHash = contentHash();
    // A full file gives up its oldest play, because decodeReplay refuses more than
    // kReplayMaxPlays.
    if (s.kept.plays.size() >= kReplayMaxPlays) s.kept.plays.erase(s.kept.plays.begin());
    s.kept.plays.push_back(std::move(s.play));
    std::string why;
    if (!writeReplayFile(s.target, s.kept, why)) {
      std::fprintf(stderr, "maruk: the replay is not kept: %s\n", why.c_str());
    }
  } else {
    CReplay one;
    one.contentHash = contentHash();
    one.plays.push_back(std::move(s.play));
    keepRecent(one, g.score);
  }
  // The play was moved from above; this gives it a known, empty state again.
  s.play = CReplayPlay{};
}

// Runs for the first play and again for each one after it. Clearing gameEntered makes the coming
// frame enter play anew, just as the recorded first frame did.
void startPlayback(CGame& g) {
  CReplaySession& s = session();
  const CReplayPlay& play = s.replay.plays[s.playIndex];
  startWorld(g, play);
  g.gameState = kGamePlay;
  g.gameEntered = 0;
  g.menuState = kMenuNone;
  // A recorded play carries no level number, so playback sets the level itself.
  g.level = 1;
  SeamTap& tap = seamTap();
  tap = SeamTap{};
  tap.base = play.base;
  s.frame = 0;
  s.nextCheck = 0;
}

// The common way out of a playback, whether it ended, differed or was left. It clears the tap so
// that later frames get the device's keys and time, and puts the game on the title menu unless it
// is there already.
void stopPlayback(CGame& g) {
  CReplaySession& s = session();
  s.playing = 0;
  seamTap() = SeamTap{};
  s.secondsShown = deviceSeconds() - s.startedAt;
  // A play that left for the menu in its last frame is there already.
  if (g.gameState == kGamePlay || g.menuState == kMenuNone) {
    g.gameState = kGameDemo;
    g.gameEntered = 0;
    g.menuState = kMenuTitle;
    g.menuEntered = 0;
  }
  // A key still held from the replay or by the player fires in the menu only once let go.
  for (int32_t key : kTapKeys) keyLatch[key] = -1;
  if (s.showing != kReplayInWindow) g.quitRequested = -1;
}

// For the tests that compare a play with its playback: with MARUK_REPLAY_PICTURES naming a
// folder, the window's picture after every kPictureEvery-th frame of a play, taken down or played
// back alike, as play<N>_frame<F>.bmp.
constexpr int64_t kPictureEvery = 250;

void keepPicture(int32_t play, int64_t frame) {
  // Frames count from 0, so the pictures are of frames 249, 499, 749 and so on.
  if ((frame + 1) % kPictureEvery != 0) return;
  const char* folder = std::getenv("MARUK_REPLAY_PICTURES");
  if (!folder || !*folder) return;
  PlatImage* window = platLockWindow();
  if (!window) return;
  // The pixels are copied into the file's bytes while the window is locked; the slower disk work
  // waits until it is unlocked.
  const std::vector<unsigned char> bmp =
      makeBmp(window->width, window->height, 24, [window](int32_t x, int32_t y) {
        return window->pixels[static_cast<size_t>(y) * window->width + x] & 0xFFFFFFu;
      });
  platUnlockWindow();
  char name[64];
  std::snprintf(name, sizeof name, "/play%d_frame%06lld.bmp", play, static_cast<long long>(frame));
  if (std::FILE* file = std::fopen((std::string(folder) + name).c_str(), "wb")) {
    std::fwrite(bmp.data(), 1, bmp.size(), file);
    std::fclose(file);
  }
}

// The indexes follow takeCheck: 0, 1, 2 and 4 are the score, armor, shield and enemy count, shown
// as signed numbers, and the others are hashes, shown in hex. Reordering the values there means
// changing this test too.
std::string checkValue(int32_t index, uint32_t v) {
  if (index <= 2 || index == 4) return std::to_string(static_cast<int32_t>(v));
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

// The checks of this frame, if any; 0 after a difference, which is reported.
bool checkFrame(CGame& g) {
  CReplaySession& s = session();
  const CReplayPlay& play = s.replay.plays[s.playIndex];
  // Checks lie in rising frame order and nextCheck points at the first one not yet compared, so a
  // frame without a check passes at once.
  if (s.nextCheck >= play.checks.size() ||
      play.checks[s.nextCheck].frame != static_cast<int64_t>(s.frame)) {
    return true;
  }
  const CReplayCheck& wanted = play.checks[s.nextCheck++];
  CReplayCheck got;
  takeCheck(g, got);
  std::string differed;
  for (int32_t i = 0; i < kCheckValues; ++i) {
    if (got.values[i] == wanted.values[i]) continue;
    // All differing values are gathered into one line, since which of them differ together hints
    // at what drifted first.
    differed += (differed.empty() ? "" : ", ") + std::string(kCheckNames[i]) + " " +
                checkValue(i, got.values[i]) + " where the replay has " +
                checkValue(i, wanted.values[i]);
  }
  if (differed.empty()) return true;
  std::fprintf(stderr, "maruk: the replay differs at frame %lld of play %zu: %s\n",
               static_cast<long long>(s.frame), s.playIndex + 1, differed.c_str());
  return false;
}

}  // namespace

// An empty folder, which replayFolder returns when it finds no place, turns the keeping off.
void replayKeepRecent(const std::string& folder) {
  session().keeping = folder.empty() ? kKeepNothing : kKeepRecent;
  session().target = folder;
}

void replayKeepInFile(const std::string& path) {
  session().keeping = kKeepInFile;
  session().target = path;
  // Plays gathered for an earlier path are dropped, so the new file holds only what is played from
  // here on.
  session().kept = CReplay{};
}

// Takes its own copy of the replay and only marks it as waiting; the world is touched at the next
// replayFrameStart. An empty replay leaves playing at 0, so no frame is ever indexed in it.
void replayPlayBack(const CReplay& replay, ReplayShowing showing) {
  CReplaySession& s = session();
  s.replay = replay;
  s.showing = showing;
  s.playing = replay.plays.empty() ? 0 : 1;  // 1: waiting for the first frame
  s.playIndex = 0;
  s.exact = 0;
  s.framesShown = 0;
  s.secondsShown = 0.0;
}

void replayReset() {
  session() = CReplaySession{};
  seamTap() = SeamTap{};
}

// Has to run before the frame reads a key or the time, because it decides whether those reads are
// answered, taken down or left alone.
void replayFrameStart(CGame& g) {
  CReplaySession& s = session();
  if (s.playing == 1) {
    s.playing = -1;
    s.startedAt = deviceSeconds();
    startPlayback(g);
  }
  SeamTap& tap = seamTap();
  if (s.playing == -1) {
    const CReplayPlay& play = s.replay.plays[s.playIndex];
    tap.keys = play.keys[s.frame];
    tap.ticks = play.ticks[s.frame];
    // The frame's time is given here; when recording, clockSet starts at 0 instead, meaning no
    // time has been read yet.
    tap.clockSet = -1;
    tap.on = -1;
    // Returning here keeps a play that is being shown from being recorded again.
    return;
  }
  if (s.keeping == kKeepNothing) return;
  if (s.recording == 0) {
    // A play already under way cannot be joined, since its start was not taken down; recording
    // waits for a frame that is about to enter play.
    if (g.gameState != kGamePlay || g.gameEntered != 0) return;
    // A play that starts part-way into the level (--at, a mod's reload) starts from a world a
    // replay cannot set up, so it is not kept; said once when --record asked for the plays.
    if ((g.resumeAt >= 0.0 ? g.resumeAt : g.playFrom) > 0.0) {
      if (!s.toldPartWay && s.keeping == kKeepInFile) {
        std::fputs("maruk: plays started part-way into the level are not kept as replays\n",
                   stderr);
      }
      s.toldPartWay = -1;
      return;
    }
    startRecording(g);
  }
  uint32_t keys = 0;
  // Off while the keys are read, so that they come from the device and not from the tap's mask of
  // the frame before. With keys 0 and 3 down the new mask is 1 + 8 = 9.
  tap.on = 0;
  for (int32_t i = 0; i < kTapKeyCount; ++i) {
    if (platKeyState(kTapKeys[i]) != 0) keys |= 1u << i;
  }
  tap.keys = keys;
  tap.clockSet = 0;
  tap.taking = -1;
  tap.on = -1;
}

// Closes what replayFrameStart opened. In playback it checks the frame just run and moves on to
// the next; in recording it appends the frame and ends the play once the game has left it.
void replayFrameEnd(CGame& g) {
  CReplaySession& s = session();
  SeamTap& tap = seamTap();
  if (s.playing == -1) {
    // The tap goes off before the keys are asked for below. Both requests are overwritten in each
    // frame, so one raised by the replayed keys is dropped.
    tap.on = 0;
    ++s.framesShown;
    // The player's own keys, not the replay's, leave it or the game.
    g.quitRequested = held(kScanAlt) && held(kScanF4) ? -1 : 0;
    g.restartRequested = held(kScanCtrl) && held(kScanF4) ? -1 : 0;
    // Comes before the frame counter moves, because the check is matched against s.frame.
    if (!checkFrame(g)) {
      stopPlayback(g);
      return;
    }
    keepPicture(static_cast<int32_t>(s.playIndex) + 1, static_cast<int64_t>(s.frame));
    if (s.frame == 0) s.playShownAt = deviceSeconds();
    const bool leave = s.showing == kReplayInWindow && held(kScanEsc);
    // In a play of 100 frames the counter goes from 99 to 100 here and the next play starts. After
    // the last play exact becomes -1; a difference or leaving early never gets to that line, so
    // exact stays 0.
    if (++s.frame == s.replay.plays[s.playIndex].keys.size()) {
      if (++s.playIndex == s.replay.plays.size()) {
        s.exact = -1;
        stopPlayback(g);
        return;
      }
      startPlayback(g);
    }
    // Tested after the step forward, so Esc on a play's last frame also stops the play that would
    // have followed.
    if (leave || g.quitRequested != 0 || g.restartRequested != 0) stopPlayback(g);
    return;
  }
  if (s.recording == 0) return;
  if (tap.clockSet == 0) platTimer();  // a frame that read no time still has one
  // Keys and ticks grow together, one entry a frame; playback reads both with the same index.
  s.play.keys.push_back(static_cast<uint16_t>(tap.keys));
  s.play.ticks.push_back(tap.ticks);
  tap.lastTicks = tap.ticks;
  tap.on = 0;
  const auto frame = static_cast<int64_t>(s.play.keys.size()) - 1;
  // With no check yet, frame 49 counts as 50 frames, so the first check falls there and the next
  // at 99, unless kCheckEveryTicks runs out sooner.
  const int64_t sinceCheck = s.play.checks.empty() ? frame + 1 : frame - s.play.checks.back().frame;
  if (sinceCheck >= kCheckEveryFrames || tap.ticks - s.lastCheckTicks >= kCheckEveryTicks) {
    CReplayCheck check;
    check.frame = frame;
    takeCheck(g, check);
    s.play.checks.push_back(check);
    s.lastCheckTicks = tap.ticks;
  }
  keepPicture(static_cast<int32_t>(s.kept.plays.size()) + 1, frame);
  // Tested after the frame was stored, so the frame that leaves the play belongs to the recording.
  if (g.gameState != kGamePlay || g.quitRequested != 0 || g.restartRequested != 0) {
    finishRecording(g);
  }
}

int32_t replaySleepMs(int32_t usual) {
  const CReplaySession& s = session();
  if (s.playing == 0) return usual;
  if (s.showing != kReplayInWindow) return 0;
  // At frame 0 of a play playShownAt does not yet belong to it, so there is nothing to measure
  // from.
  if (s.playing != -1 || s.frame == 0) return usual;
  // The next frame as long after the play's first as it came when played, so that the music,
  // which plays on in real time, meets the same frames.
  const CReplayPlay& play = s.replay.plays[s.playIndex];
  const double due =
      s.playShownAt + static_cast<double>(play.ticks[s.frame] - play.ticks[0]) * kTapTickSeconds;
  const double wait = (due - deviceSeconds()) * 1000.0;
  // A wait of 12.7 ms becomes 12, a frame already late gets 0, and a long gap is cut at 100.
  return wait <= 0 ? 0 : wait >= 100 ? 100 : static_cast<int32_t>(wait);
}

int32_t replayPlayedExactly() {
  return session().exact;
}

int64_t replayFramesShown() {
  return session().framesShown;
}

double replaySecondsShown() {
  return session().secondsShown;
}

uint64_t contentHash() {
  static uint64_t cached = 0;
  static bool known = false;
  // A mod's files can change while the game runs.
  if (known && contentMods().empty()) return cached;
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code error;
  // A folder that is missing gives an empty walk through the error code instead of an exception.
  for (const char* folder : {"Data", "Path", "Graphics"}) {
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (entry.is_regular_file(error)) files.push_back(entry.path().generic_string());
    }
  }
  for (const auto& entry : fs::directory_iterator(".", error)) {
    const fs::path& p = entry.path();
    if (entry.is_regular_file(error) && p.extension() == ".txt") {
      files.push_back(p.filename().generic_string());
    }
  }
  // Directory walks come in no fixed order; sorting makes the hash depend on names and contents
  // alone.
  std::sort(files.begin(), files.end());
  uint64_t h = kFnvStart;
  std::vector<uint8_t> bytes;
  for (const std::string& name : files) {
    // The extra byte is the name's closing zero. With it and the size hashed before the contents,
    // bytes cannot shift between a name and its data and leave the hash unchanged.
    h = fnv1a(h, name.data(), name.size() + 1);
    // An unreadable file counts as an empty one, so its name still enters the hash.
    if (readRegularFile(name, kDataFileCap, bytes) != kReadDone) bytes.clear();
    const uint64_t size = bytes.size();
    h = fnv1a(h, &size, sizeof size);
    h = fnv1a(h, bytes.data(), bytes.size());
  }
  cached = h;
  known = true;
  return h;
}

void takeCheck(CGame& g, CReplayCheck& check) {
  check.values[0] = static_cast<uint32_t>(g.score);
  const CPlayer* ship = g.player;
  // Marks that there is no ship; checkValue shows it as -2147483648.
  check.values[1] = ship ? static_cast<uint32_t>(ship->armor) : 0x80000000u;
  check.values[2] = ship ? static_cast<uint32_t>(ship->shield) : 0x80000000u;
  uint64_t h = kFnvStart;
  if (ship) h = hashDouble(hashDouble(h, ship->pos.x), ship->pos.y);
  check.values[3] = fold(h);
  struct Enemies {
    int32_t count = 0;
    uint64_t hash = kFnvStart;
  } enemies;
  // Each enemy is chained onto the hash of those before it, so the same enemies visited in another
  // order also count as a difference.
  kindVisit(
      g.kindRegistry, kKindEnemy,
      [](void* object, void* user) {
        auto& e = *static_cast<Enemies*>(user);
        const auto& enemy = *static_cast<const CEnemy*>(object);
        ++e.count;
        e.hash = hashInt(hashDouble(hashDouble(e.hash, enemy.pos.x), enemy.pos.y), enemy.armor);
      },
      &enemies);
  check.values[4] = static_cast<uint32_t>(enemies.count);
  check.values[5] = fold(enemies.hash);
  uint64_t state[4] = {};
  platRandomState(state);
  // The generator's state reveals one random draw too many even while the ship and enemies still
  // agree.
  check.values[6] = fold(fnv1a(kFnvStart, state, sizeof state));
  check.values[7] = fold(hashDouble(hashDouble(kFnvStart, g.frameDelta), g.lastFrameTime));
}

std::string replayFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute path is taken; an unset, empty or relative XDG_DATA_HOME falls through to
  // HOME.
  if (data && data[0] == '/') return std::string(data) + "/maruk/replays";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/maruk/replays";
  return "";
}
