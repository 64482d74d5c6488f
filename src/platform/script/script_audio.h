#pragma once
// Test control of the scripted audio device (script_audio.cpp), the kit's device plug-in in the
// tests: it opens or fails on demand and mixes only when a test pulls a block.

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
