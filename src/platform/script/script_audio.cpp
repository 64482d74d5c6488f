// The scripted audio device: the kit's device seam for programs without a sound card.
#include "platform/script/script_audio.h"

namespace {

// Stands in for a sound device by keeping one process-wide record that the kitDevice calls change
// and the scriptAudio calls inspect. An open stores the callback and its user pointer, and samples
// come into being only when a pull runs that callback, so a program has to open before it pulls.
struct AudioState {
  bool open = false;
  std::string failure;
  int64_t opens = 0;
  KitDeviceSpec wish;
  KitMixCallback mix = nullptr;
  void* user = nullptr;
  int32_t lockDepth = 0;
  std::string error;
};

AudioState& state() {
  static AudioState s;
  return s;
}

int32_t scriptOpen(const KitDeviceSpec& wish, KitMixCallback mix, void* user, KitDeviceSpec* got) {
  AudioState& s = state();
  // Recorded before either check, so a refused open still shows what was asked, while opens counts
  // only the successes.
  s.wish = wish;
  if (!s.failure.empty()) {
    s.error = s.failure;
    return 0;
  }
  if (s.open) {
    s.error = "the scripted device is already open";
    return 0;
  }
  s.open = true;
  ++s.opens;
  s.mix = mix;
  s.user = user;
  if (got) *got = wish;
  return -1;
}

void scriptClose() {
  state().open = false;
  state().mix = nullptr;
}
void scriptLock() {
  // Only a count, nothing blocks: 0 means locks and unlocks balance, a negative depth means one
  // unlock too many.
  ++state().lockDepth;
}
void scriptUnlock() {
  --state().lockDepth;
}
const char* scriptLastError() {
  return state().error.c_str();
}

}  // namespace

int32_t kitDeviceOpen(const KitDeviceSpec& wish, KitMixCallback mix, void* user,
                      KitDeviceSpec* got) {
  return scriptOpen(wish, mix, user, got);
}
void kitDeviceClose() {
  scriptClose();
}
void kitDeviceLock() {
  scriptLock();
}
void kitDeviceUnlock() {
  scriptUnlock();
}
const char* kitDeviceLastError() {
  return scriptLastError();
}

void scriptAudioReset() {
  state() = AudioState{};
}
void scriptAudioFailOpens(const std::string& reason) {
  state().failure = reason;
}
bool scriptAudioIsOpen() {
  return state().open;
}
int64_t scriptAudioOpenCount() {
  return state().opens;
}
const KitDeviceSpec& scriptAudioWish() {
  return state().wish;
}
int32_t scriptAudioLockDepth() {
  return state().lockDepth;
}

std::vector<float> scriptAudioPull(int32_t frames) {
  AudioState& s = state();
  if (!s.open || !s.mix || frames <= 0) return {};
  // One float per channel per frame, zero until the callback writes it: 512 frames at 2 channels
  // give 1,024 floats.
  std::vector<float> block(static_cast<size_t>(frames) * s.wish.channels);
  s.mix(s.user, block.data(), frames);
  return block;
}
