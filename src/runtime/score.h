#pragma once
#include <cstdint>

// Adds points to the game's score, which nothing ever resets.
void addScore(int32_t points);
