// The content generator: turns the readable sources under tools/sources into the game's run-time
// files. Usage: maruk_content SOURCES_FOLDER ASSETS_FOLDER
#include <cstdio>
#include <string>

#include "common.h"
#include "sprites.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCES_FOLDER ASSETS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string src = argv[1], out = argv[2];
  bool ok = makeFolder(out) && makeFolder(out + "/Graphics");
  ok = ok && buildSprites(src + "/art/sprites.txt", src + "/art", out + "/Graphics");
  if (!ok) {
    std::fprintf(stderr, "content generation failed\n");
    return 1;
  }
  return 0;
}
