// The least a program can do to show the game's picture: a bare SDL2 window of 352 x 480 on the
// plain software framebuffer, given a new frame every 12 ms, its events read, nothing else.
// bench/measure_game.sh runs it beside the game and reads the game's CPU against it. Runs until
// it is closed or sent SIGTERM.
//
//   bare_window           the frame copied into the window surface and sent to the display
//   bare_window texture   the frame through a streaming texture and SDL's software renderer
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool texture = argc > 1 && std::string(argv[1]) == "texture";
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  constexpr int kWidth = 352, kHeight = 480;
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
  if (!window) return 1;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* streaming = nullptr;
  if (texture) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) {
      streaming = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    kWidth, kHeight);
    }
    if (!streaming) return 1;
  }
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
    const uint32_t* source = frames[n & 1].data();
    if (texture) {
      SDL_UpdateTexture(streaming, nullptr, source, kWidth * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, streaming, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(window);
               surface && surface->format->BytesPerPixel == 4) {
      for (int y = 0; y < kHeight && y < surface->h; ++y) {
        std::memcpy(
            static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
            source + static_cast<size_t>(y) * kWidth, kWidth * sizeof(uint32_t));
      }
      SDL_UpdateWindowSurface(window);
    }
    SDL_Delay(12);
  }
  if (streaming) SDL_DestroyTexture(streaming);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
