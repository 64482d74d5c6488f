#pragma once
// The game's effects and music: two load-once tables over the sound kit, fire-and-forget
// effects and one looping track at a time, changed by a one-second crossfade.
//
// buildGame calls init and releaseGame shutdown. The tables own the kit's waves; the handles
// that loadEffect and loadMusic hand out stay good until shutdown (or unloadAll), and callers
// never destroy them. The play and demo frames step the crossfade once a frame.

#include <cstdint>
#include <string>
#include <vector>

struct CSoundEntry {
  int32_t wave = 0;  // the kit's wave handle
  std::string name;  // as the caller gave it: no folder, no extension
};

struct CSoundSystem {
  int32_t effectCapacity = 0;
  int32_t effectCount = 0;
  std::vector<CSoundEntry> effects;
  int32_t musicCapacity = 0;
  int32_t musicCount = 0;
  std::vector<CSoundEntry> music;
  int32_t currentMusic = 0;  // sound handle of the track that plays; -1 none
  int32_t nextMusic = 0;     // sound handle of the track fading in; -1 none
  int32_t crossfading = 0;   // -1 while a crossfade runs
  double crossfadeTime = 0.0;
};

void init(CSoundSystem& sound);
void shutdown(CSoundSystem& sound);
// Wave handles; -1 when the file could not be loaded.
int32_t loadEffect(CSoundSystem& sound, const std::string& name);
int32_t loadMusic(CSoundSystem& sound, const std::string& name);
void playEffect(CSoundSystem& sound, int32_t wave);
void startMusic(CSoundSystem& sound, int32_t wave);
void updateCrossfade(CSoundSystem& sound, double dt);
// The volumes at a fraction t of the way through a crossfade: the old track's falls from 1 to a
// half, the new track's rises from a half to 1.
float fadeOutVolume(double t);
float fadeInVolume(double t);
void unloadAll(CSoundSystem& sound);
