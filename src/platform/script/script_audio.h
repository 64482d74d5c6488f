#pragma once
// Control of the scripted audio device (script_audio.cpp, library maruk_audio_script), the
// backend of sound/kit_device.h beside the scripted platform: it opens or fails on demand and
// mixes only when the program pulls a block, on the caller's thread.

#include <cstdint>
#include <string>
#include <vector>

#include "sound/kit_device.h"

// Closed, opens succeed, nothing asked yet.
void scriptAudioReset();
// Every later open fails with this reason; an empty reason lets opens succeed again.
void scriptAudioFailOpens(const std::string& reason);
bool scriptAudioIsOpen();
int64_t scriptAudioOpenCount();
// What the last open asked for.
const KitDeviceSpec& scriptAudioWish();
// Runs the mix callback once for frames frames and returns them interleaved; empty while the
// device is closed.
std::vector<float> scriptAudioPull(int32_t frames);
// Locks not yet unlocked.
int32_t scriptAudioLockDepth();
