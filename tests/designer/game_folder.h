#pragma once
// A small game folder that the checks pass clean, made fresh in a temporary working folder:
// three weapons, two enemies, two attack words, a branching path, the demo's two paths and an
// 11 x 2 map.

#include <cstdint>
#include <string>

#include "base/bmp_writer.h"
#include "sound/sound_test_files.h"
#include "support/temp_dir.h"

inline std::string bitmapBytes(int32_t width, int32_t height, uint32_t colour) {
  const std::vector<unsigned char> bmp =
      makeBmp(width, height, 24, [colour](int32_t, int32_t) { return colour; });
  return std::string(bmp.begin(), bmp.end());
}

// A sprite sheet: one colour, with the magenta key in its top-left pixel.
inline std::string spriteBytes(int32_t width, int32_t height, uint32_t colour) {
  const std::vector<unsigned char> bmp = makeBmp(width, height, 24, [colour](int32_t x, int32_t y) {
    return x == 0 && y == 0 ? 0xFF00FFu : colour;
  });
  return std::string(bmp.begin(), bmp.end());
}

constexpr char kFolderWeapons[] =
    "x\tname\ticon\tfiringsound\treloadtime\tbullet\n"
    "x\tplayer_iter0\tbullet_iter0\tshot\t0.1\tplayer_iter0\n"
    "x\toption_iter2\tbullet_iter0\tshot\t0.2\toption_iter2\n"
    "x\tgun\tebullet_iter0\tshot\t0.5\tenemy_iter0\n";

constexpr char kFolderEnemies[] =
    "x\tname\tarmor\tdamage\tweapon\twidth\theight\toffset_x\toffset_y\tspritesheet\t"
    "spritesheet_x\tspritesheet_y\tmax_velocity\tacceleration\tpoints\n"
    "x\titer0\t3\t1\tgun\t20\t20\t6\t6\tenemies\t0\t0\t110\t260\t100\n"
    "x\tdrone\t2\t1\tgun\t16\t16\t8\t8\tenemies\t1\t0\t90\t200\t50\n";

constexpr char kFolderWords[] =
    "x\tname\tnumenemies\tspawndelay\tenemyprototypename\tpathname\toffset_x\toffset_y\n"
    "x\twave\t5\t0.4\titer0\tdive\t0\t0\n"
    "x\tspare\t3\t0.5\tdrone\tdive\t0\t0\n";

// Node 3 sends the follower back to node 2 twice, then on to node 4, below the playfield.
constexpr char kFolderDive[] =
    "// dive: down, round twice, away\n"
    "node\n"
    "\tname=1\n"
    "\tx=88\n"
    "\ty=-20\n"
    "node\n"
    "\tname=2\n"
    "\tx=88\n"
    "\ty=120\n"
    "\tfire=true\n"
    "node\n"
    "\tname=3\n"
    "\tx=40\n"
    "\ty=160\n"
    "\taltgate=2\n"
    "\taltnext=2\n"
    "\tincbranchvar=1\n"
    "node\n"
    "\tname=4\n"
    "\tx=88\n"
    "\ty=280\n";

constexpr char kFolderDemoPath[] =
    "node\n"
    "\tx=-20\n"
    "\ty=-20\n"
    "node\n"
    "\tx=200\n"
    "\ty=300\n";

constexpr char kFolderMap[] =
    "' a test level\n"
    "header:\n"
    " test\n"
    "map.tileset:\n"
    " tiles\n"
    "map.width:\n"
    " 11\n"
    "map.height:\n"
    " 2\n"
    "map.terrain:\n"
    " 0 1 2 3 4 5 6 7 0 1 2\n"
    " 7 6 5 4 3 2 1 0 7 6 5\n"
    "ai.difficulty:\n"
    " easy\n"
    "ai.boss:\n"
    " none\n"
    "ai.enemies:\n"
    " few\n"
    "ai.words:\n"
    " wave\n";

class GameFolder {
 public:
  GameFolder() {
    write("Data/prototypes_weapon.txt", kFolderWeapons);
    write("Data/prototypes_enemy.txt", kFolderEnemies);
    write("Data/prototypes_attack_word.txt", kFolderWords);
    write("Path/dive.path", kFolderDive);
    write("Path/path25.path", kFolderDemoPath);
    write("Path/path27.path", kFolderDemoPath);
    write("test_map_save_iter3_1.txt", kFolderMap);
    // 2 x 2 cells of 32 x 32; 4 x 2 tiles of 16 x 16.
    for (const char* sheet : {"bullet_iter0", "ebullet_iter0", "enemies"}) {
      write(std::string("Graphics/") + sheet + ".bmp", spriteBytes(64, 64, 0x808080));
    }
    write("Graphics/tiles.bmp", bitmapBytes(64, 32, 0x408040));
    const std::vector<uint8_t> wav = wavConstant(100, 100, 10);
    write("Sound/shot.wav", std::string(wav.begin(), wav.end()));
  }

  void write(const std::string& file, const std::string& bytes) const { dir_.write(file, bytes); }
  void remove(const std::string& file) const { dir_.remove(file); }

 private:
  TempDir dir_;
};
