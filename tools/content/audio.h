#pragma once
// Sound effects from synth parameters and music from note patterns, rendered at 44100 Hz.

#include <string>
#include <vector>

constexpr int kRate = 44100;

// 16-bit PCM WAV, mono or stereo interleaved.
std::vector<uint8_t> encodeWav(const std::vector<float>& samples, int channels);

// Every "effect" block of the file becomes Sound/NAME.wav.
bool buildEffects(const std::string& sourceFile, const std::string& soundFolder);
// The song file becomes Sound/NAME.mp3 through lame (which must be installed); the loop is
// rendered so that its end runs straight into its start.
bool buildSong(const std::string& sourceFile, const std::string& soundFolder, bool keepRender);
