/*
 * Resolves content names against an ordered list of mod folders and merges folder listings across
 * them. modFolder turns a given folder into the absolute form the list holds; contentPath,
 * contentFolderNames and contentModsStamp then read the one list that setContentMods replaces as a
 * whole.
 */
#include "base/content_mods.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> mods;

bool staysInside(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  // Whole path parts are compared, so "a..b/c" passes while "a/../b" is refused.
  for (const fs::path& part : fs::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

// FNV-1a, over the bytes of each part in turn.
void mix(uint64_t& hash, const void* bytes, size_t size) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ b[i]) * 0x100000001B3ull;
}

void addNames(const fs::path& folder, std::vector<std::string>& names) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
}

}  // namespace

std::string modFolder(const std::string& given) {
  std::error_code error;
  if (given.empty() || !fs::is_directory(given, error)) return "";
  const fs::path full = fs::absolute(given, error);
  if (error) return "";
  std::string text = full.lexically_normal().string();
  // Normalising "/mods/a/" keeps its last slash; it is dropped so that contentPath's join puts in
  // just one. The root "/" stays as it is.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

void setContentMods(const std::vector<std::string>& folders) {
  mods = folders;
}

const std::vector<std::string>& contentMods() {
  return mods;
}

std::string contentPath(const std::string& name) {
  if (mods.empty() || !staysInside(name)) return name;
  // Searched from the back so that the later mod wins: when A and then B both hold x.bmp, the
  // answer is B/x.bmp.
  for (auto mod = mods.rbegin(); mod != mods.rend(); ++mod) {
    const std::string candidate = *mod + "/" + name;
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) == 0) return candidate;
  }
  return name;
}

std::vector<std::string> contentFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  addNames(folder, names);
  if (staysInside(folder)) {
    for (const std::string& mod : mods) addNames(fs::path(mod) / folder, names);
  }
  // unique drops only neighbouring repeats, so the sort has to come first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

uint64_t contentModsStamp() {
  if (mods.empty()) return 0;
  uint64_t hash = 0xCBF29CE484222325ull;
  // Counted across the mods together, so the limit holds for the whole list and not for each
  // folder.
  int32_t entries = 0;
  for (const std::string& mod : mods) {
    std::error_code error;
    // Links are not followed: a mod's folders are what it holds, as the lookup sees them.
    for (fs::recursive_directory_iterator it(mod, error), end;
         !error && it != end && entries < kModWatchEntries; it.increment(error), ++entries) {
      const std::string name = it->path().string();
      // The extra byte is the string's closing NUL, which marks where the name ends in the hashed
      // stream.
      mix(hash, name.data(), name.size() + 1);
      struct stat info {};
      // An entry removed since it was listed still counts by its name.
      if (::lstat(name.c_str(), &info) != 0) continue;
      const int64_t facts[] = {
          static_cast<int64_t>(info.st_mode),        static_cast<int64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec), static_cast<int64_t>(info.st_mtim.tv_nsec),
          static_cast<int64_t>(info.st_ctim.tv_sec), static_cast<int64_t>(info.st_ctim.tv_nsec),
          static_cast<int64_t>(info.st_ino)};
      mix(hash, facts, sizeof facts);
    }
  }
  return hash;
}
