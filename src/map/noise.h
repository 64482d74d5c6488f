#pragma once
// Four octaves of value noise for the generated terrain.

#include <cstdint>

double latticeNoise(int32_t octave, int32_t x, int32_t y);  // in (-1, 1]
double smoothNoise(int32_t octave, double x, double y);
double cosineInterpolate(double a, double b, double t);
double interpolatedNoise(int32_t octave, double x, double y);
double terrainNoise(double x, double y);
