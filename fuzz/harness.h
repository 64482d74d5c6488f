#pragma once
// What the fuzz targets share. Each target runs in a scratch folder of its own: the game builds
// every file name relative to the working folder ("Graphics/" + name + ".bmp"), so a file the
// target did not write there fails to open at once.

#include <cstddef>
#include <cstdint>
#include <string>

// Makes and enters a fresh, empty scratch folder, removed again when the process exits.
void enterScratchFolder();
// Writes the bytes exactly to a path relative to the scratch folder, making its folders.
void writeScratchFile(const std::string& relativePath, const uint8_t* data, size_t size);
// Opens the game's screen (its layers and the scripted window) for targets that draw.
void openGameScreen();
// Starts the sound kit on the scripted audio device.
void startSoundKit();
// Plays a loaded wave as the game does (a one-shot voice and a looping one whose volume
// changes), mixes a few blocks of it and destroys the wave again: once it is whole, or at once,
// while a track may still be decoding behind.
void playAndDestroyWave(int32_t wave, bool whole);
