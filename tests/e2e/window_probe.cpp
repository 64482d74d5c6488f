// Watches and closes the game's X window for the end-to-end checks.
//
//   window_probe close WID
//       asks the window to close the way a desktop does: a WM_DELETE_WINDOW client message.
//   window_probe watch WID SECONDS REF.ppm X Y
//       reads the window's pixels under REF (placed at window pixel X, Y) as fast as the
//       server answers, for SECONDS, and prints "reads N whole W missing M": W reads in which
//       every pixel of REF that is not magenta was on screen, M in which most of them were not.
//       A picture that is shown for one frame of 12 ms is read several times.
//       It says "watching" on standard error as the reads begin.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "window_probe: %s\n", why.c_str());
  std::exit(2);
}

Window windowId(const char* text) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  if (!end || *end != '\0' || id == 0) fail(std::string("not a window id: ") + text);
  return static_cast<Window>(id);
}

struct Reference {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
};

Reference readPpm(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int32_t maximum = 0;
  Reference r;
  in >> magic >> r.width >> r.height >> maximum;
  if (!in || magic != "P6" || r.width <= 0 || r.height <= 0 || maximum != 255) {
    fail(file + ": not a binary PPM of 8-bit samples");
  }
  in.get();
  std::vector<unsigned char> bytes(static_cast<size_t>(r.width) * r.height * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) fail(file + ": too short");
  r.pixels.resize(static_cast<size_t>(r.width) * r.height);
  for (size_t i = 0; i < r.pixels.size(); ++i) {
    r.pixels[i] = uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
  }
  return r;
}

int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

int closeWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) fail("the message was not sent");
  XSync(display, False);
  std::printf("close requested\n");
  return 0;
}

int watch(Display* display, Window window, double seconds, const Reference& ref, int32_t x,
          int32_t y) {
  XSetErrorHandler(ignoreErrors);  // the window may go away while it is watched
  int64_t inked = 0;
  for (uint32_t c : ref.pixels) inked += c != kMagenta;
  if (inked == 0) fail("the reference is all magenta");
  std::fprintf(stderr, "watching\n");  // the script may act now: the reads have begun
  const auto start = std::chrono::steady_clock::now();
  int64_t reads = 0, whole = 0, missing = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
         seconds) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(ref.width),
                              static_cast<unsigned>(ref.height), AllPlanes, ZPixmap);
    if (!image) continue;
    int64_t same = 0;
    for (int32_t j = 0; j < ref.height; ++j) {
      for (int32_t i = 0; i < ref.width; ++i) {
        const uint32_t want = ref.pixels[static_cast<size_t>(j) * ref.width + i];
        if (want != kMagenta) same += (XGetPixel(image, i, j) & 0xFFFFFF) == want;
      }
    }
    XDestroyImage(image);
    usleep(200);  // leaves the game and the server room on a small machine
    ++reads;
    whole += same == inked;
    missing += 2 * same < inked;
  }
  std::printf("reads %lld whole %lld missing %lld\n", static_cast<long long>(reads),
              static_cast<long long>(whole), static_cast<long long>(missing));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Display* display = XOpenDisplay(nullptr);
  if (!display) fail("no X display");
  int status = 2;
  if (args.size() == 2 && args[0] == "close") {
    status = closeWindow(display, windowId(args[1].c_str()));
  } else if (args.size() == 6 && args[0] == "watch") {
    status = watch(display, windowId(args[1].c_str()), std::atof(args[2].c_str()), readPpm(args[3]),
                   std::atoi(args[4].c_str()), std::atoi(args[5].c_str()));
  } else {
    fail("wrong arguments; see the head of window_probe.cpp");
  }
  XCloseDisplay(display);
  return status;
}
