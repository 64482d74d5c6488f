#pragma once
// The game itself started on the content: a cycle built, the menu shown over the demo for a few
// seconds, and released again, on the scripted platform. Whatever the game's own code asks for
// by name and cannot load (the menu sheet, the level's music, ...) it prints, and each such line
// becomes a finding. It runs in a child process, so that content which crashes the game is
// reported rather than crashing the check.

#include "session.h"

// Frames of the demo played, at the game's 12 ms sleep each.
constexpr int32_t kRehearsalFrames = 300;

void rehearseGame(CCheck& check);
