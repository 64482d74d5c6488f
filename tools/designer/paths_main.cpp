// maruk-paths [options] [FOLDER]: draws the flight paths of a game folder over the playfield,
// each with the flight of an enemy traced by the game's own steering, as a PNG or BMP picture.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/content_mods.h"
#include "base/lower_case.h"
#include "base/plain_name.h"
#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "flight.h"
#include "game/game.h"
#include "image_file.h"
#include "objects/enemy.h"
#include "path_picture.h"
#include "paths/path_store.h"
#include "session.h"

namespace {

// About one frame of the game: its 12 ms sleep and a little work.
constexpr double kDefaultFrame = 0.013;
constexpr double kDefaultLimit = 60.0;

// What the command line asked for. Empty strings and zeros mean "not given", and main or enemyFor
// then chooses.
struct Options {
  std::string folder;
  std::vector<std::string> mods;
  std::string path;
  std::string enemy;
  std::string out;
  int32_t scale = 0;
  int32_t columns = 0;
  double frame = kDefaultFrame;
  double limit = kDefaultLimit;
};

void usage(std::FILE* to) {
  std::fputs(
      "usage: maruk-paths [--path NAME] [--enemy NAME] [--scale N] [--columns N]\n"
      "                   [--frame SECONDS] [--time SECONDS] [--out FILE] [--mod DIR]...\n"
      "                   [FOLDER]\n"
      "Draws every path of FOLDER/Path (or the one named) over the playfield: nodes numbered,\n"
      "nodes that fire ringed in red, branches dashed in orange with their gate (<3 +1: while\n"
      "the branch variable is below 3, add 1 and branch), and in green the flight of an enemy\n"
      "steered by the game's own code, a dot each second and a red cross at each shot. The enemy\n"
      "is --enemy, else the one the first attack word on the path sends, else the demo's,\n"
      "else a stand-in of 16 x 16 pixels, 100 px/s and 250 px/s^2.\n"
      "With --mod, the files of each DIR lie over the folder's, a later one over an earlier one,\n"
      "as the game lays them.\n"
      "The picture is PNG when FILE ends in .png (the default, paths.png), else BMP.\n",
      to);
}

// Returns false on anything it cannot use, and main then prints the usage and exits with 2. At
// most one plain argument is taken, as the folder.
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps i past the value, so the loop does not read it as an option of its own. False when the
    // command line ends after the option.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--mod") {
      if (!value(text)) return false;
      // Looked up while parsing, before main changes the working folder, so a relative DIR counts
      // from where the user is.
      const std::string mod = modFolder(text);
      if (mod.empty()) {
        std::fprintf(stderr, "maruk-paths: no mod folder '%s'\n", escapedText(text).c_str());
        return false;
      }
      options.mods.push_back(mod);
    } else if (arg == "--path") {
      if (!value(options.path)) return false;
    } else if (arg == "--enemy") {
      if (!value(options.enemy)) return false;
    } else if (arg == "--out") {
      if (!value(options.out)) return false;
    } else if (arg == "--scale" || arg == "--columns") {
      if (!value(text)) return false;
      const int32_t n = std::atoi(text.c_str());
      // atoi gives 0 for text without a number, so "abc" is refused here too.
      if (n < 1) return false;
      (arg == "--scale" ? options.scale : options.columns) = n;
    } else if (arg == "--frame" || arg == "--time") {
      if (!value(text)) return false;
      const double seconds = std::atof(text.c_str());
      // The game never steps more than 0.1 s; a flight longer than ten minutes shows nothing new.
      const bool frame = arg == "--frame";
      // Written as a negated comparison so that "nan", which atof accepts, is refused: every
      // comparison with NaN is false. Frames run from 0.002 to 0.1 s, flights from 0.1 to 600 s.
      if (!(seconds >= (frame ? 0.002 : 0.1)) || seconds > (frame ? 0.1 : 600.0)) return false;
      (frame ? options.frame : options.limit) = seconds;
    } else if (arg.empty() || arg[0] == '-' || !options.folder.empty()) {
      // Reached by an empty argument, an unknown option or a second folder.
      return false;
    } else {
      options.folder = arg;
    }
  }
  return true;
}

// The names of the folder's path files, as getPath asks for them.
std::vector<std::string> pathNames() {
  std::vector<std::string> names;
  for (const std::string& file : contentFolderNames("Path")) {
    // The size test drops a file called just ".path", which would leave an empty name.
    if (file.size() <= 5 || file.compare(file.size() - 5, 5, ".path") != 0) continue;
    const std::string name = file.substr(0, file.size() - 5);
    // Names with capitals are left out: "Loop.path" differs from its lower-case form.
    if (lowerCase(name) == name) names.push_back(name);
  }
  // Sorting fixes the order of the panels, whatever order the folder is listed in.
  std::sort(names.begin(), names.end());
  return names;
}

std::string shortNumber(double value) {
  char text[32];
  // Six significant digits without trailing zeros: 100.0 becomes "100" and 2.50 becomes "2.5".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The enemy that flies a path in the picture, and who sends it.
const CEnemy* enemyFor(const std::string& path, const std::string& wanted, std::string& label) {
  // An enemy asked for by name has no fallback. This is the one case that can return null, and the
  // label is set first so that main can name the enemy in its message.
  if (!wanted.empty()) {
    label = wanted;
    return findEnemyPrototype(game.enemyPrototypes, wanted);
  }
  for (const CPrototypeNode* node = game.attackWordPrototypes; node; node = node->next) {
    const auto* word = static_cast<const CAttackWord*>(node->record);
    // path is already in lower case, so only the word's side is converted. The first word in the
    // list with a linked enemy wins.
    if (lowerCase(word->pathName) == path && word->enemyPrototype) {
      label = word->enemyPrototypeName + " of " + word->name;
      return word->enemyPrototype;
    }
  }
  label = "iter0 of the demo";
  if (const CEnemy* demo = findEnemyPrototype(game.enemyPrototypes, "iter0")) return demo;
  // Without any enemy the path is still worth seeing.
  static CEnemy standIn;
  // Static because the caller goes on using the pointer after the return; each call sets the same
  // values again.
  standIn.size = IntPair(16, 16);
  standIn.armor = 1;
  standIn.maxVelocity = 100.0;
  standIn.acceleration = 250.0;
  label = "a stand-in enemy";
  return &standIn;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Only looked for as the first argument. Further along, parse refuses it like any unknown
  // option, so the usage goes to stderr with status 2.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (!parse(argc, argv, options)) {
    usage(stderr);
    return 2;
  }
  if (options.out.empty()) options.out = options.path.empty() ? "paths.png" : options.path + ".png";
  // The picture goes where the user is, not into the game folder.
  const std::string out = std::filesystem::absolute(options.out).string();
  // From here on relative names count from the game folder, which is why out was made absolute
  // first.
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
    std::fprintf(stderr, "maruk-paths: cannot enter %s: %s\n", options.folder.c_str(),
                 std::strerror(errno));
    return 2;
  }
  // Has to come before the loading below, so that the mods' files are found in place of the
  // folder's.
  setContentMods(options.mods);

  openSession(0);
  loadWeaponPrototypes(game, game.weaponPrototypes, "prototypes_weapon");
  loadEnemyPrototypes(game, game.enemyPrototypes, "prototypes_enemy");
  loadAttackWords(game, game.attackWordPrototypes, "prototypes_attack_word");
  // Linking needs both lists loaded. Without the second call no attack word would have the
  // enemyPrototype that enemyFor looks for.
  linkEnemyWeapons(game.enemyPrototypes, game.weaponPrototypes);
  linkAttackWordEnemies(game.attackWordPrototypes, game.enemyPrototypes);

  // A path named by the user skips the folder listing and is put in lower case, the form enemyFor
  // compares with.
  const std::vector<std::string> names =
      options.path.empty() ? pathNames() : std::vector<std::string>{lowerCase(options.path)};
  std::vector<CPathPanel> panels;
  int status = 0;
  for (const std::string& name : names) {
    const CPathNode* first = getPath(game.paths, name);
    if (!first) {
      std::fprintf(stderr, "maruk-paths: Path/%s.path does not load\n", name.c_str());
      // One path that fails does not stop the others, but the program still ends with 1 after
      // writing the picture.
      status = 1;
      continue;
    }
    std::string label;
    const CEnemy* enemy = enemyFor(name, options.enemy, label);
    if (!enemy) {
      std::fprintf(stderr, "maruk-paths: no enemy prototype %s\n", label.c_str());
      closeSession();
      return 2;
    }
    CPathPanel panel;
    panel.first = first;
    panel.flight = traceFlight(*enemy, first, options.frame, options.limit);
    // The time is rounded to tenths: 4.238 s becomes 42 tenths and is shown as "4.2 s". A flight
    // that did not finish shows the limit instead.
    panel.title =
        name + ": " + label + ", " + shortNumber(enemy->maxVelocity) + " px/s, " +
        (panel.flight.finished ? shortNumber(std::round(panel.flight.time * 10) / 10) + " s"
                               : "still flying at " + shortNumber(options.limit) + " s");
    panels.push_back(panel);
  }
  if (panels.empty()) {
    std::fprintf(stderr, "maruk-paths: no path to draw\n");
    closeSession();
    return 1;
  }

  const int32_t scale = options.scale ? options.scale : (panels.size() == 1 ? 3 : 2);
  // Up to five panels in a row unless told otherwise, so 7 paths make a row of 5 and a row of 2.
  const int32_t columns =
      options.columns ? options.columns : std::min<int32_t>(5, static_cast<int32_t>(panels.size()));
  const CPictureView view = viewFor(panels, scale);
  PlatImage* picture = drawPathPicture(panels, view, columns);
  // The panels point at nodes that came from game.paths, so the session stays open until the
  // drawing is done. The picture is used after this, but the nodes are not.
  closeSession();
  if (!picture) {
    std::fprintf(stderr, "maruk-paths: the picture would be too large; try a smaller --scale\n");
    return 1;
  }
  const int32_t written = writePicture(*picture, out);
  // Released before the result is looked at, so both outcomes free it.
  platDestroyImage(picture);
  if (!written) {
    std::fprintf(stderr, "maruk-paths: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu path%s\n", out.c_str(), panels.size(), panels.size() == 1 ? "" : "s");
  return status;
}
