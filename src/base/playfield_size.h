#pragma once
// The playfield in logical pixels: the size of the screen's layers, the map's view, the edges
// where shots and enemies leave, the field that flight paths and the designer tools' pictures
// are drawn over. Everything that knows the field's size reads it here.

#include <cstdint>

constexpr int32_t kPlayfieldWidth = 176;
constexpr int32_t kPlayfieldHeight = 240;
