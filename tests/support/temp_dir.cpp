/*
 * Makes a uniquely named folder and moves the process into it, so relative paths in a test resolve
 * there.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

TempDir::TempDir() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "maruk-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so the buffer must be writable.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
  fs::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Leaves before deleting, and takes error codes because a destructor must not throw.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& relativePath, const std::string& bytes) const {
  const fs::path file = path_ / relativePath;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::perror(file.c_str());
    std::abort();
  }
}

void TempDir::remove(const std::string& relativePath) const {
  fs::remove(path_ / relativePath);
}
