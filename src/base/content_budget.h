#pragma once
// How much content the game takes in: a cap per file kind, so that one file cannot take the
// machine, and one budget for everything decoded (sprite sheets and sound waves), so that many
// files within their caps cannot either. The shipped content takes about 25 MB of the budget
// (the two music tracks, the effects and the sheets).

#include <cstdint>
#include <string>

constexpr int64_t kMegabyte = int64_t{1} << 20;

// Every decoded sheet and wave together: the game's budget.
constexpr int64_t kContentBudgetBytes = 256 * kMegabyte;

// One sprite sheet: 4,194,304 pixels (16 MB decoded; a 2048 x 2048 sheet holds 16,384 tiles),
// and its file: that many pixels at 32 bits plus 1 MB of headers, palette and padding.
constexpr int64_t kSheetMaxPixels = int64_t{1} << 22;
constexpr int64_t kBmpFileCap = kSheetMaxPixels * 4 + kMegabyte;
// A prototype table, a flight path, the map file: text of at most 128 MB each (a table of a
// million enemy rows is about 60 MB).
constexpr int64_t kDataFileCap = 128 * kMegabyte;
constexpr int64_t kPathFileCap = 128 * kMegabyte;
constexpr int64_t kMapFileCap = 128 * kMegabyte;
// Sound files as read, before decoding: an effect (WAV) of 64 MB, a track (MP3) of 32 MB.
constexpr int64_t kWavFileCap = 64 * kMegabyte;
constexpr int64_t kMp3FileCap = 32 * kMegabyte;
// A replay file: a 10-minute play takes about 100 KB.
constexpr int64_t kReplayFileCap = 16 * kMegabyte;

// The budget in force, kContentBudgetBytes unless set below.
int64_t contentBudget();
// Sets the budget and returns the one before: tests lower it to reach its end with small files.
int64_t setContentBudget(int64_t bytes);
// Takes bytes from the budget: -1 when they fit, 0 (nothing taken) when they do not.
int32_t contentReserve(int64_t bytes);
// Gives back what contentReserve took.
void contentRelease(int64_t bytes);
// Bytes taken now.
int64_t contentInUse();
// The reason a loader gives when contentReserve refused it.
std::string contentBudgetReason();
