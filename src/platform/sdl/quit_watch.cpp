#include "platform/sdl/quit_watch.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

namespace {

// Time the game's own quit path gets before the process is ended at once.
constexpr int kGraceMs = 800;

int wakePipe[2] = {-1, -1};
std::atomic<bool> signalled{false};
std::atomic<bool> armed{false};

void onSignal(int) {
  signalled.store(true);
  const char byte = 1;
  // Only async-signal-safe calls here: the watch thread does the rest.
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
}

void watch() {
  pollfd wake{wakePipe[0], POLLIN, 0};
  while (::poll(&wake, 1, -1) < 0) {
  }
  // Wakes a main thread that waits for events (a wait for a key, a sleep); SDL_PushEvent may be
  // called from any thread.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  ::poll(nullptr, 0, kGraceMs);
  ::_exit(0);
}

}  // namespace

void quitWatchStart() {
  if (wakePipe[0] != -1) return;
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // The thread first. Without it the signals end the process at once, as they would any
  // program: SDL's handlers only queue an event, which nobody reads during a load or a wait.
  try {
    std::thread(watch).detach();
  } catch (const std::exception& error) {  // no thread to be had, or no memory for its start
    std::fprintf(stderr, "maruk: no quit watch: %s\n", error.what());
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    return;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool quitWatchSignalled() {
  return signalled.load();
}

void quitWatchArm() {
  if (wakePipe[1] == -1 || armed.exchange(true)) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
}
