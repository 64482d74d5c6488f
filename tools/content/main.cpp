// The content generator: turns the readable sources under tools/sources into the game's run-time
// files. Usage: maruk_content SOURCES_FOLDER ASSETS_FOLDER [--keep-render]
// (--keep-render leaves each song's rendered WAV beside its MP3, for listening tests).
// maruk_content --icons SOURCES_FOLDER OUT_FOLDER makes the desktop icons from the ship's sprite.
#include <cstdio>
#include <cstring>
#include <string>

#include "audio.h"
#include "common.h"
#include "data.h"
#include "icons.h"
#include "level.h"
#include "paths.h"
#include "sprites.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) {
    const std::string src = argv[2], out = argv[3];
    if (makeFolder(out) && buildIcons(src + "/art/sprites.txt", src + "/art", out)) return 0;
    std::fprintf(stderr, "icon generation failed\n");
    return 1;
  }
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "--keep-render") == 0)) {
    std::fprintf(stderr,
                 "usage: %s SOURCES_FOLDER ASSETS_FOLDER [--keep-render]\n"
                 "       %s --icons SOURCES_FOLDER OUT_FOLDER\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::string src = argv[1], out = argv[2];
  const bool keepRender = argc == 4;
  bool ok = makeFolder(out) && makeFolder(out + "/Graphics");
  ok = ok && buildSprites(src + "/art/sprites.txt", src + "/art", out + "/Graphics");
  ok = ok && makeFolder(out + "/Sound");
  ok = ok && buildEffects(src + "/sound/effects.txt", out + "/Sound");
  for (const char* song : {"track04_iter3", "track01_iter1"}) {
    ok = ok && buildSong(src + "/music/" + song + ".txt", out + "/Sound", keepRender);
  }
  PathSet paths;
  ok = ok && makeFolder(out + "/Path") && parsePaths(src + "/paths/paths.txt", paths);
  ok = ok && writePaths(paths, out + "/Path");
  ok = ok && makeFolder(out + "/Data") && checkAndCopyData(src, out, paths);
  ok = ok && buildLevel(src + "/level/level1.txt", src, out);
  if (!ok) {
    std::fprintf(stderr, "content generation failed\n");
    return 1;
  }
  return 0;
}
