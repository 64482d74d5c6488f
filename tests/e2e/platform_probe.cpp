// Probe of the SDL platform for the end-to-end tests. It opens the game's window, draws a fixed
// pattern every frame and reports on stdout, one line per change:
//   keys <held scan codes, or ->        mouse <x> <y> <buttons>
//   reopened <n>                         quit            (Alt+F4 seen, exit status 0)
// R (scan code 19) closes the window and opens it again. Lines on stdin drive the rest:
//   dump FILE       write the pattern as a binary PPM
//   print TEXT      a line on the window's text output (the pattern stops, so it stays visible)
//   pattern         draw the pattern again
//   wait            platWaitKey, then "waited"
//   sleep MS        platSleep, then "slept <ms> <measured ms>"
//   timer           "timer <seconds>"
//   mouse           "pointer <x> <y> <buttons>", whether it changed or not
//   beep            platBeep, then "beeped"
//   pad attach | pad detach | pad button NAME 0|1 | pad axis NAME VALUE   then "pad ok|failed"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/platform.h"
#include "probe_commands.h"
#include "virtual_pad.h"

namespace {

constexpr int32_t kWidth = 352, kHeight = 480;
constexpr char kTitle[] = "Maruk Alpha V0.3.1";

// Single-pixel detail everywhere, so any blur, shift or wrong scale changes some pixel.
uint32_t patternPixel(int32_t x, int32_t y) {
  if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) return 0xFFFFFF00;
  if (y < 64) return ((x + y) & 1) ? 0xFFFF0000 : 0xFF0000FF;
  if (y < 128 && x < 64) return ((x / 2 + y / 2) & 1) ? 0xFFFFFFFF : 0xFF000000;
  const uint32_t r = static_cast<uint32_t>(x * 255 / (kWidth - 1));
  const uint32_t g = static_cast<uint32_t>(y * 255 / (kHeight - 1));
  const uint32_t b = static_cast<uint32_t>((x ^ y) & 0xFF);
  return 0xFF000000 | r << 16 | g << 8 | b;
}

void drawPattern(PlatImage* target) {
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) target->pixels[y * target->width + x] = patternPixel(x, y);
  }
  platDrawText(target, 80, 96, "Points:120");
}

bool dumpPattern(const std::string& file) {
  PlatImage* image = platCreateImage(kWidth, kHeight, 0);
  drawPattern(image);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
  for (int32_t i = 0; i < kWidth * kHeight; ++i) {
    const uint32_t p = image->pixels[i];
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  platDestroyImage(image);
  return std::fclose(f) == 0;
}

bool openWindow() {
  if (!platOpenWindow(kWidth, kHeight, 0)) return false;
  platSetWindowTitle(kTitle);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  platInit(argc, argv);
  if (!openWindow()) {
    std::printf("no window\n");
    platExit();
    return 2;
  }
  std::string pending, lastKeys, lastMouse;
  bool drawing = true, reopenHeld = false;
  int reopens = 0;
  while (true) {
    for (const std::string& line : readCommands(pending)) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command == "dump") {
        std::string file;
        words >> file;
        std::printf("dumped %s\n", dumpPattern(file) ? "ok" : "failed");
      } else if (command == "print") {
        drawing = false;
        platPrintLine(line.size() > 6 ? line.c_str() + 6 : "");
        std::printf("printed\n");
      } else if (command == "pattern") {
        drawing = true;
      } else if (command == "wait") {
        platWaitKey();
        std::printf("waited\n");
      } else if (command == "sleep") {
        int32_t ms = 0;
        words >> ms;
        const double start = platTimer();
        platSleep(ms);
        std::printf("slept %d %.0f\n", ms, (platTimer() - start) * 1000.0);
      } else if (command == "timer") {
        std::printf("timer %.6f\n", platTimer());
      } else if (command == "mouse") {
        int32_t x = 0, y = 0, buttons = 0;
        platMouseState(&x, &y, &buttons);
        std::printf("pointer %d %d %d\n", x, y, buttons);
      } else if (command == "beep") {
        platBeep();
        std::printf("beeped\n");
      } else if (command == "pad") {
        padCommand(words);
      }
    }

    std::string keys;
    for (int32_t code = 1; code < 128; ++code) {
      if (platKeyState(code)) keys += " " + std::to_string(code);
    }
    if (keys.empty()) keys = " -";
    if (keys != lastKeys) std::printf("keys%s\n", keys.c_str());
    lastKeys = keys;

    int32_t mx = 0, my = 0, buttons = 0;
    platMouseState(&mx, &my, &buttons);
    const std::string mouse =
        std::to_string(mx) + " " + std::to_string(my) + " " + std::to_string(buttons);
    if (mouse != lastMouse) std::printf("mouse %s\n", mouse.c_str());
    lastMouse = mouse;

    if (platKeyState(56) && platKeyState(62)) {
      std::printf("quit\n");
      break;
    }
    const bool reopen = platKeyState(19) != 0;
    if (reopen && !reopenHeld) {
      platCloseWindow();
      if (!openWindow()) {
        std::printf("reopen failed\n");
        platExit();
        return 3;
      }
      std::printf("reopened %d\n", ++reopens);
    }
    reopenHeld = reopen;

    if (PlatImage* window = platLockWindow()) {
      if (drawing) drawPattern(window);
      platUnlockWindow();
    }
    platSleep(10);
  }
  virtualPadDetach();
  platExit();
  return 0;
}
