// Plays through the sound kit on the real SDL2 device: an effect, a looping track and a
// one-second crossfade to a second track. sound_probe EFFECT.wav FIRST.mp3 SECOND.mp3
//
// Timeline, in seconds of output, each step timed from the one before: the effect at 0.1; the
// first track 0.4 later; the crossfade 1.0 after that, in steps of 0.05 s, ending after 1.05 s
// with the second track alone; the end 0.45 later. Under SDL's disk driver the capture file's
// length is the output clock (the driver may run far faster than the wall clock); otherwise the
// wall clock is. Each step is made with the mix held off and prints "event NAME BEFORE AFTER",
// the output clock just before and after it, so a listener finds it in the capture however late
// it came: it sounds from at most one device buffer after AFTER. The first line, "buffer
// SECONDS", is that buffer's length.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "sound/kit.h"
#include "sound/kit_device.h"
#include "sound/sound_system.h"

namespace {

constexpr double kBytesPerSecond = 44100.0 * 2 * sizeof(float);

struct OutputClock {
  std::string capture;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  double now() const {
    if (capture.empty()) {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(capture, error);
    return error ? 0.0 : static_cast<double>(bytes) / kBytesPerSecond;
  }

  void waitUntil(double seconds) const {
    while (now() < seconds) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
};

// Holds the mix off from construction until done() prints the event.
class Event {
 public:
  Event(const OutputClock& clock, double after, const char* name) : clock_(clock), name_(name) {
    clock.waitUntil(after);
    kitDeviceLock();
    before_ = clock.now();
  }
  // The output clock after the event.
  double done() {
    const double after = clock_.now();
    kitDeviceUnlock();
    std::printf("event %s %.5f %.5f\n", name_.c_str(), before_, after);
    return after;
  }

 private:
  const OutputClock& clock_;
  std::string name_;
  double before_ = 0.0;
};

int fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, kitLastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sound_probe EFFECT.wav FIRST.mp3 SECOND.mp3\n");
    return 2;
  }
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const char* capture = std::getenv("SDL_DISKAUDIOFILE");
  OutputClock clock;
  if (driver && std::string(driver) == "disk" && capture) clock.capture = capture;

  int32_t effect = -1, first = -1, second = -1;
  if (!kitLoadWav(argv[1], &effect)) return fail("effect");
  if (!kitLoadMp3(argv[2], &first, "")) return fail("first track");
  if (!kitLoadMp3(argv[3], &second, "")) return fail("second track");
  if (!kitStart(44100, 2, 3, 2048, -1)) {
    std::fprintf(stderr, "sound start failed: %s\n", kitLastError());
    return 3;
  }
  clock.start = std::chrono::steady_clock::now();
  std::printf("buffer %.5f\n", kitFramesPerBuffer() / 44100.0);

  Event effectEvent(clock, 0.1, "effect");
  if (!kitPlayWave(effect, 1, 1.0f, 1.0f, 0.0f, nullptr)) return fail("effect play");
  double at = effectEvent.done();

  Event firstEvent(clock, at + 0.4, "first");
  int32_t current = -1, next = -1;
  if (!kitCreateSound(first, &current) || !kitPlaySound(current, -1)) return fail("first play");
  at = firstEvent.done();

  Event fadeEvent(clock, at + 1.0, "fade0");
  if (!kitCreateSound(second, &next) || !kitSetSoundVolume(next, 0.0f) || !kitPlaySound(next, -1)) {
    return fail("second play");
  }
  at = fadeEvent.done();
  for (int step = 1; step <= 20; ++step) {
    Event stepEvent(clock, at + 0.05, ("fade" + std::to_string(step)).c_str());
    const double t = step * 0.05;
    kitSetSoundVolume(current, fadeOutVolume(t));
    kitSetSoundVolume(next, fadeInVolume(t));
    at = stepEvent.done();
  }
  Event secondEvent(clock, at + 0.05, "second");
  kitSetSoundVolume(next, 1.0f);
  kitDestroySound(current);
  at = secondEvent.done();

  Event stopEvent(clock, at + 0.45, "stop");
  stopEvent.done();
  kitStop();
  kitExit();
  return 0;
}
