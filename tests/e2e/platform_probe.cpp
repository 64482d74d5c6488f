// Probe of the SDL platform for the end-to-end tests. It opens the game's window, draws a fixed
// pattern every frame and reports on stdout, one line per change:
//   keys <held scan codes, or ->        mouse <x> <y> <buttons>
//   reopened <n>                         quit            (Alt+F4 seen, exit status 0)
// R (scan code 19) closes the window and opens it again. "platform_probe cell N" draws the
// pattern as the game draws, in cells of N x N pixels, and tells the window so. Lines on stdin
// drive the rest:
//   dump FILE       write the pattern as a binary PPM, one pixel per cell
//   print TEXT      a line on the window's text output (the pattern stops, so it stays visible)
//   pattern         draw the pattern again
//   wait            "waiting", platWaitKey, then "waited"
//   sleep MS        "sleeping", platSleep, then "slept <ms> <measured ms>"
//   timer           "timer <seconds>"
//   mouse           "pointer <x> <y> <buttons>", whether it changed or not
//   beep            platBeep, then "beeped"
//   cursor 0|1      platShowMouse, then "cursor <0|1>"
//   pad attach | pad detach | pad button NAME 0|1 | pad axis NAME VALUE   then "pad ok|failed"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/platform.h"
#include "gfx/screen.h"
#include "probe_commands.h"
#include "virtual_pad.h"

namespace {

constexpr int32_t kWidth = 352, kHeight = 480;
int32_t cell = 1;
PlatImage* cells = nullptr;  // the pattern at one pixel per cell

// Single-pixel detail everywhere, so any blur, shift or wrong scale changes some pixel.
uint32_t patternPixel(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return 0xFFFFFF00;
  if (y < 64 / cell) return ((x + y) & 1) ? 0xFFFF0000 : 0xFF0000FF;
  if (y < 128 / cell && x < 64 / cell) return ((x / 2 + y / 2) & 1) ? 0xFFFFFFFF : 0xFF000000;
  const uint32_t r = static_cast<uint32_t>(x * 255 / (w - 1));
  const uint32_t g = static_cast<uint32_t>(y * 255 / (h - 1));
  const uint32_t b = static_cast<uint32_t>((x ^ y) & 0xFF);
  return 0xFF000000 | r << 16 | g << 8 | b;
}

void makeCells() {
  const int32_t w = kWidth / cell, h = kHeight / cell;
  cells = platCreateImage(w, h, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) cells->pixels[y * w + x] = patternPixel(x, y, w, h);
  }
  platDrawText(cells, 80 / cell, 96 / cell, "Points:120");
}

void drawPattern(PlatImage* target) {
  for (int32_t y = 0; y < kHeight; ++y) {
    const uint32_t* row = cells->pixels + (y / cell) * cells->width;
    for (int32_t x = 0; x < kWidth; ++x) target->pixels[y * target->width + x] = row[x / cell];
  }
}

bool dumpPattern(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", cells->width, cells->height);
  for (int32_t i = 0; i < cells->width * cells->height; ++i) {
    const uint32_t p = cells->pixels[i];
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

bool openWindow() {
  if (!platOpenWindow(kWidth, kHeight, 0)) return false;
  if (cell > 1) platSetPictureCell(cell);
  platSetWindowTitle(kWindowTitle);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 3 && std::string(argv[1]) == "cell") cell = std::atoi(argv[2]);
  if (cell < 1 || kWidth % cell || kHeight % cell) cell = 1;
  makeCells();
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
        std::printf("waiting\n");
        platWaitKey();
        std::printf("waited\n");
      } else if (command == "sleep") {
        int32_t ms = 0;
        words >> ms;
        std::printf("sleeping\n");
        const double start = platTimer();
        platSleep(ms);
        std::printf("slept %d %.0f\n", ms, (platTimer() - start) * 1000.0);
      } else if (command == "timer") {
        std::printf("timer %.6f\n", platTimer());
      } else if (command == "mouse") {
        int32_t x = 0, y = 0, buttons = 0;
        platMouseState(&x, &y, &buttons);
        std::printf("pointer %d %d %d\n", x, y, buttons);
      } else if (command == "cursor") {
        int32_t visible = 1;
        words >> visible;
        platShowMouse(visible ? -1 : 0);
        std::printf("cursor %d\n", visible ? 1 : 0);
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
