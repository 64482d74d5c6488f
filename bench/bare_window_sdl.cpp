// The least a program can do to show the game's picture: a bare SDL2 window of 352 x 480 on the
// plain software framebuffer, given a new frame every 12 ms (copied into the window surface and
// sent to the display), its events read, nothing else. bench/measure_game.sh runs it beside the
// game and reads the game's CPU against it. Runs until it is closed or sent SIGTERM.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  constexpr int kWidth = 352, kHeight = 480;
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
  if (!window) return 1;
  // Two frames that differ everywhere, shown in turn, so every present has new pixels.
  std::vector<uint32_t> frames[2];
  for (int f = 0; f < 2; ++f) {
    frames[f].resize(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < frames[f].size(); ++i) {
      frames[f][i] =
          0xFF000000u | (static_cast<uint32_t>((i * 2654435761u) >> 8) ^ (f ? 0xFFFFFFu : 0u));
    }
  }
  bool running = true;
  for (int n = 0; running; ++n) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface && surface->format->BytesPerPixel == 4) {
      const auto* source = frames[n & 1].data();
      for (int y = 0; y < kHeight && y < surface->h; ++y) {
        std::memcpy(
            static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
            source + static_cast<size_t>(y) * kWidth, kWidth * sizeof(uint32_t));
      }
      SDL_UpdateWindowSurface(window);
    }
    SDL_Delay(12);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
