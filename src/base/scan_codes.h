#pragma once
// The PC set-1 scan codes the game reads (platKeyState); arrows share their keypad codes.

#include <cstdint>

constexpr int32_t kScanEsc = 1;
constexpr int32_t kScanP = 25;
constexpr int32_t kScanEnter = 28;
constexpr int32_t kScanCtrl = 29;
constexpr int32_t kScanZ = 44;
constexpr int32_t kScanAlt = 56;
constexpr int32_t kScanF4 = 62;
constexpr int32_t kScanUp = 72;
constexpr int32_t kScanLeft = 75;
constexpr int32_t kScanRight = 77;
constexpr int32_t kScanDown = 80;
