#pragma once
// A fixture folder for tests that read files: made fresh under the system's temporary folder,
// entered at once, and left and removed again (with everything written into it) on
// destruction, so every test starts and ends in the folder it was run from.

#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes exactly (binary) to a path relative to the folder, making the folders on
  // the way ("Data/prototypes_weapon.txt").
  void write(const std::string& relativePath, const std::string& bytes) const;
  // Removes one file written earlier.
  void remove(const std::string& relativePath) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
