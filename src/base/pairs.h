#pragma once
// The two value types every subsystem passes around: positions, velocities and offsets as
// doubles, sizes, offsets, cells and text positions as integers.

#include <cstdint>

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
  constexpr Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}
};

struct IntPair {
  int32_t x = 0;
  int32_t y = 0;
  constexpr IntPair() = default;
  constexpr IntPair(int32_t x_, int32_t y_) : x(x_), y(y_) {}
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator*(Vec2 a, double k) {
  return {a.x * k, a.y * k};
}
constexpr Vec2 operator-(Vec2 a, IntPair b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr bool operator==(Vec2 a, Vec2 b) {
  return a.x == b.x && a.y == b.y;
}
constexpr bool operator==(IntPair a, IntPair b) {
  return a.x == b.x && a.y == b.y;
}
