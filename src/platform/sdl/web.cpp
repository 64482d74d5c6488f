// The SDL2 platform in a web page (Emscripten), in place of the desktop's quit watch and X
// questions: a page has no signals and no window manager, and it must get the thread back to
// draw, play and deliver input, so the game's sleeps wait for the page's own frames.
#include <emscripten.h>

#include "platform/sdl/quit_watch.h"
#include "platform/sdl/state.h"

namespace {

// Resumes at the page's next animation frame, and for a pause longer than a display refresh at
// the first one after it: a frame's pause (12 ms) is then one refresh, whatever the frame's own
// work took of it, and the game draws a new picture at every refresh the page can hold.
EM_ASYNC_JS(void, waitForFrames, (double milliseconds), {
  var start = performance.now();
  await new Promise(function(wakeUp) {
    var step = function(now) {
      if (performance.now() - start + 17 >= milliseconds) {
        wakeUp();
      } else {
        requestAnimationFrame(step);
      }
    };
    requestAnimationFrame(step);
  });
});

// The page may offer a fullscreen of its own (the whole view, at a whole factor).
EM_JS(int, askPageFullscreen, (), {
  if (Module.toggleFullscreen) {
    Module.toggleFullscreen();
    return 1;
  }
  return 0;
});

// The page shows what comes after the game. Emscripten's own exit notice does not come while an
// Asyncify sleep still holds the runtime.
EM_JS(void, tellPageGameEnded, (), {
  if (Module.gameEnded) Module.gameEnded();
});

}  // namespace

void quitWatchStart() {}

bool quitWatchSignalled() {
  return false;
}

void quitWatchArm() {}

bool sdlplat::x11WindowManagerRuns(SDL_Window*) {
  return false;
}

int32_t sdlplat::x11Depth(SDL_Window*) {
  return 0;
}

void sdlplat::webSleep(int32_t milliseconds) {
  waitForFrames(milliseconds > 0 ? milliseconds : 0);
}

bool sdlplat::webToggleFullscreen() {
  return askPageFullscreen() != 0;
}

void sdlplat::webGameEnded() {
  tellPageGameEnded();
}
