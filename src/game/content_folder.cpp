/*
 * Finds the folder that holds the game's content and makes it the working folder.
 * enterContentFolder asks findContentFolder, which puts its candidates in turn through tryFolder
 * and holdsContent and stops at the first complete one; the list of tried folders it fills becomes
 * the text of the error line. partialFolderLine works from contentPartsIn, which tests the same
 * parts but reports them one by one.
 */
#include "game/content_folder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kMapFile[] = "test_map_save_iter3_1.txt";
constexpr const char* kFolders[] = {"Graphics", "Sound", "Data", "Path"};

// Works on the text alone, so the folder need not exist. The trailing slash goes, except for the
// root: "/a/bin/../share/" becomes "/a/share", "/" stays "/".
std::string tidy(const fs::path& path) {
  std::string text = path.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool tryFolder(const std::string& folder, std::vector<std::string>& looked) {
  if (folder.empty()) return false;
  // Noted before the test, so a folder that fails is still named in the error line; an empty one
  // is skipped and never listed.
  looked.push_back(folder);
  return holdsContent(folder) != 0;
}

}  // namespace

int32_t holdsContent(const std::string& folder) {
  if (folder.empty()) return 0;
  std::error_code error;
  const fs::path base(folder);
  // With an error_code these checks don't throw: a missing or unreadable folder simply counts as
  // not holding the part.
  if (!fs::is_regular_file(base / kMapFile, error)) return 0;
  for (const char* name : kFolders) {
    if (!fs::is_directory(base / name, error)) return 0;
  }
  return -1;
}

std::vector<std::string> contentPartsIn(const std::string& folder) {
  std::vector<std::string> parts;
  if (folder.empty()) return parts;
  std::error_code error;
  const fs::path base(folder);
  if (fs::is_regular_file(base / kMapFile, error)) parts.emplace_back(kMapFile);
  for (const char* name : kFolders) {
    if (fs::is_directory(base / name, error)) parts.push_back(std::string(name) + "/");
  }
  return parts;
}

std::string partialFolderLine(const std::string& working, const std::string& used,
                              const std::vector<std::string>& mods) {
  const std::vector<std::string> parts = contentPartsIn(working);
  if (parts.empty() || holdsContent(working)) return "";
  std::error_code error;
  for (const std::string& mod : mods) {
    // Compares the folders themselves, not their spelling, so a mod reached through a symbolic
    // link matches too.
    if (fs::equivalent(working, mod, error)) return "";
  }
  std::string held;
  for (const std::string& part : parts) held += (held.empty() ? "" : ", ") + part;
  return "maruk: this folder holds only part of a game (" + held + "): playing the game in " +
         used + "; to play this folder over it as a mod: maruk --mod .";
}

std::string findContentFolder(const CContentPlaces& places, std::vector<std::string>& looked) {
  looked.clear();
  if (tryFolder(tidy(places.working), looked)) return looked.back();
  // Both remaining candidates depend on the executable's place.
  if (places.program.empty()) return "";
  if (!places.installed.empty()) {
    const std::string installed = tidy(fs::path(places.program) / places.installed);
    if (tryFolder(installed, looked)) return installed;
  }
  std::error_code error;
  // An executable copied out of its build tree fails this test and never picks up the source's
  // assets.
  if (!places.buildTree.empty() && !places.sourceAssets.empty() &&
      fs::equivalent(places.program, places.buildTree, error)) {
    const std::string assets = tidy(places.sourceAssets);
    if (tryFolder(assets, looked)) return assets;
  }
  return "";
}

std::string programFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return "";
  return tidy(self.parent_path());
}

int32_t enterContentFolder(const CContentPlaces& places) {
  std::vector<std::string> looked;
  const std::string folder = findContentFolder(places, looked);
  std::error_code error;
  if (!folder.empty()) {
    fs::current_path(folder, error);
    if (!error) return -1;
    std::fprintf(stderr, "maruk: cannot enter the game's content in %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return 0;
  }
  std::string where;
  // Joins as "A", "A or B" or "A, B or C".
  for (size_t i = 0; i < looked.size(); ++i) {
    where += (i == 0 ? "" : i + 1 == looked.size() ? " or " : ", ") + looked[i];
  }
  std::fprintf(stderr,
               "maruk: no game content (%s with Graphics/, Sound/, Data/ and Path/) in %s\n",
               kMapFile, where.c_str());
  return 0;
}
