#pragma once
// Replays: every play taken down as the seam's answers (gfx/seam_tap.h) frame by frame, and
// played back from them in the window, checked without one, or timed flat out.
//
// A play runs from the frame its enter procedure runs to the frame it leaves for the menu or
// the game quits or restarts; a game over's fresh start belongs to the same play. The world
// a play does not set itself (the score, the director's attack timer, the one-shot key latches,
// explosions still burning) is taken down or emptied at its start, and the random generator is
// seeded there, so that a play is a function of its file alone.
//
// The run loop calls replayFrameStart and replayFrameEnd around every frame; they do nothing
// while nothing is kept or played back (the tests, the tools). A play's file is written when it
// ends; a failed write says one line on standard error and the game goes on.

#include <cstdint>
#include <string>

#include "game/replay_file.h"

struct CGame;

// How many plays the replay folder keeps.
constexpr int32_t kReplaysKept = 20;
// A check every this many frames at most, and after at most a second of play.
constexpr int32_t kCheckEveryFrames = 50;
constexpr int64_t kCheckEveryTicks = 10000;

enum ReplayShowing : int32_t {
  kReplayInWindow = 0,  // as played, then back to the menu; Esc leaves
  kReplayVerify = 1,    // flat out, then quit; a difference fails
  kReplayTimedemo = 2,  // flat out, then quit, with the frame rate on standard output
};

// Every play kept in folder (made when needed), the last kReplaysKept of them, named by date
// and final score.
void replayKeepRecent(const std::string& folder);
// Every play of this run kept in one file, rewritten as each play ends.
void replayKeepInFile(const std::string& path);
// The plays of replay shown from the first frame on, one after the other.
void replayPlayBack(const CReplay& replay, ReplayShowing showing);
// Nothing kept, nothing played back: as a fresh process.
void replayReset();

void replayFrameStart(CGame& game);
void replayFrameEnd(CGame& game);
// The sleep after a frame, given the usual one: none while a replay is verified or timed, and
// while one is shown, what keeps its frames as far apart as they came when played.
int32_t replaySleepMs(int32_t usual);
// After the run: -1 when the playback ran to its end with every check equal; 0 when it
// differed (the line saying where was written) or was left early.
int32_t replayPlayedExactly();
// The frames played back so far and the seconds they took (on the device's clock).
int64_t replayFramesShown();
double replaySecondsShown();

// The hash of the content in the working folder that play reads: the data tables, paths, sheets
// and the map files (sound changes nothing of a play).
uint64_t contentHash();
// The checks' values for the world as it is now.
void takeCheck(CGame& game, CReplayCheck& check);
// The folder kept replays go to: $XDG_DATA_HOME/maruk/replays, or ~/.local/share/maruk/replays;
// empty when neither is known.
std::string replayFolder();
