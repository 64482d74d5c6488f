// The content generator: turns the readable sources under tools/sources into the game's run-time
// files. Usage: maruk_content SOURCES_FOLDER ASSETS_FOLDER [--keep-render] [--only KIND,...]
// (--keep-render leaves each song's rendered WAV beside its MP3, for listening tests; --only makes
// just those kinds: sprites, effects, music, paths, data, level).
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "audio.h"
#include "common.h"
#include "data.h"
#include "level.h"
#include "paths.h"
#include "sprites.h"

namespace {

constexpr const char* kKinds[] = {"sprites", "effects", "music", "paths", "data", "level"};

bool knownKind(const std::string& kind) {
  for (const char* known : kKinds) {
    if (kind == known) return true;
  }
  return false;
}

// The kinds of a comma-separated list; false when one is unknown.
bool readKinds(const std::string& list, std::set<std::string>& kinds) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string kind = list.substr(start, comma - start);
    if (!knownKind(kind)) return false;
    kinds.insert(kind);
    start = comma + 1;
  }
  return true;
}

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s SOURCES_FOLDER ASSETS_FOLDER [--keep-render] [--only KIND,...]\n"
               "KIND: sprites, effects, music, paths, data, level (default: all of them)\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage(argv[0]);
  const std::string src = argv[1], out = argv[2];
  bool keepRender = false;
  std::set<std::string> kinds;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep-render") == 0) {
      keepRender = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc &&
               readKinds(argv[i + 1], kinds)) {
      ++i;
    } else {
      return usage(argv[0]);
    }
  }
  if (kinds.empty()) kinds.insert(std::begin(kKinds), std::end(kKinds));
  auto wanted = [&kinds](const char* kind) { return kinds.count(kind) > 0; };

  bool ok = makeFolder(out);
  if (wanted("sprites")) {
    ok = ok && makeFolder(out + "/Graphics");
    ok = ok && buildSprites(src + "/art/sprites.txt", src + "/art", out + "/Graphics");
  }
  if (wanted("effects")) {
    ok = ok && makeFolder(out + "/Sound");
    ok = ok && buildEffects(src + "/sound/effects.txt", out + "/Sound");
  }
  if (wanted("music")) {
    ok = ok && makeFolder(out + "/Sound");
    for (const char* song : {"track04_iter3", "track01_iter1"}) {
      ok = ok && buildSong(src + "/music/" + song + ".txt", out + "/Sound", keepRender);
    }
  }
  // The data check flies every attack word along its path, so it reads the paths too.
  PathSet paths;
  if (wanted("paths") || wanted("data")) {
    ok = ok && parsePaths(src + "/paths/paths.txt", paths);
  }
  if (wanted("paths")) ok = ok && makeFolder(out + "/Path") && writePaths(paths, out + "/Path");
  if (wanted("data")) ok = ok && makeFolder(out + "/Data") && checkAndCopyData(src, out, paths);
  if (wanted("level")) ok = ok && buildLevel(src + "/level/level1.txt", src, out);
  if (!ok) {
    std::fprintf(stderr, "content generation failed\n");
    return 1;
  }
  return 0;
}
