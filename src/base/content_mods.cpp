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
  for (const fs::path& part : fs::path(name)) {
    if (part == "..") return false;
  }
  return true;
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
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}
