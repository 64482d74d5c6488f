/*
 * Reads whole files through a byte cap and opens them by descriptor, with regular files alone
 * accepted. A read that fails leaves its output empty.
 */
#include "base/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

TEST(RegularFile, ReadsAWholeFileUpToItsCap) {
  TempDir dir;
  dir.write("six", std::string("abc\0ef", 6));
  std::string text;
  EXPECT_EQ(readRegularFile("six", 6, text), kReadDone);
  EXPECT_EQ(text, std::string("abc\0ef", 6));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(readRegularFile("six", 6, bytes, 8), kReadDone);
  EXPECT_EQ(bytes.size(), 6u);
  // The last argument asks for spare room: 6 bytes read and 8 more make 14, so a caller can append
  // without moving the data.
  EXPECT_GE(bytes.capacity(), 14u);
  // One byte over the cap refuses the file instead of cutting it, and clears what the earlier read
  // left in text.
  EXPECT_EQ(readRegularFile("six", 5, text), kReadTooLarge);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(fileReadReason(kReadTooLarge, 128 << 20), "larger than the 128 MB cap");
}

// None of these may block or run without end: each is refused at the open.
TEST(RegularFile, RefusesFifosDevicesFoldersAndMissingFiles) {
  TempDir dir;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  ASSERT_EQ(mkdir("folder", 0700), 0);
  for (const char* path : {"pipe", "folder", "/dev/zero", "/dev/null", "missing"}) {
    std::string text = "old";
    EXPECT_EQ(readRegularFile(path, 1 << 20, text), kReadNoFile) << path;
    EXPECT_TRUE(text.empty()) << path;
    EXPECT_EQ(openRegularFile(path), -1) << path;
  }
}

TEST(RegularFile, TheDescriptorOfARegularFileBlocksAgain) {
  TempDir dir;
  dir.write("file", "x");
  const int fd = openRegularFile("file");
  ASSERT_GE(fd, 0);
  char byte = 0;
  EXPECT_EQ(read(fd, &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  // The descriptor belongs to the caller, who has to close it.
  close(fd);
}

}  // namespace
