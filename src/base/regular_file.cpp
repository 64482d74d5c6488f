/*
 * Opens content files through the mod overlay and reads them whole into a string or a byte vector.
 * Both readRegularFile overloads share readInto, which takes its descriptor from openRegularFile,
 * holds the size against the cap before allocating, and turns each outcome into a CFileReadError
 * that fileReadReason can put into words.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

#include "base/content_mods.h"

int openRegularFile(const char* path) {
  if (!path) return -1;
  const std::string file = contentPath(path);
  // Non-blocking, so a FIFO with no writer opens at once instead of waiting, and is then refused.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info {};
  // The open descriptor is examined and not the path, so the file checked is the file read even if
  // the name is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Clears only the non-blocking flag and keeps the others.
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

template <typename Bytes>
CFileReadError readInto(const std::string& path, int64_t cap, Bytes& bytes, size_t spare) {
  bytes.clear();
  const int fd = openRegularFile(path.c_str());
  if (fd < 0) return kReadNoFile;
  CFileReadError result = kReadDone;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result = kReadFailed;
  } else if (info.st_size > cap) {
    result = kReadTooLarge;
  } else {
    try {
      const auto size = static_cast<size_t>(info.st_size);
      // Reserved before the resize, so that one allocation covers the file and the caller's spare
      // bytes.
      bytes.reserve(size + spare);
      bytes.resize(size);
      size_t got = 0;
      // The file may shrink (or grow) under us: what is read is what counts, up to the cap.
      while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size - got);
        // A signal interrupted the call before it read a byte; try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          result = kReadFailed;
          break;
        }
        // The file ended before its stated size, which is no failure: the resize below trims the
        // buffer to what came.
        if (n == 0) break;
        got += static_cast<size_t>(n);
      }
      bytes.resize(got);
    } catch (const std::bad_alloc&) {
      result = kReadFailed;
    } catch (const std::length_error&) {
      result = kReadFailed;
    }
  }
  ::close(fd);
  // Swapping with an empty temporary releases the memory, which clear() would keep as capacity.
  if (result != kReadDone) Bytes().swap(bytes);
  return result;
}

std::string megabytes(int64_t bytes) {
  const int64_t mb = int64_t{1} << 20;
  // 134217728 gives "128 MB" and 1000 gives "1000-byte", both fit to stand before "cap".
  if (bytes % mb == 0) return std::to_string(bytes / mb) + " MB";
  return std::to_string(bytes) + "-byte";
}

}  // namespace

CFileReadError readRegularFile(const std::string& path, int64_t cap, std::string& bytes) {
  return readInto(path, cap, bytes, 0);
}

CFileReadError readRegularFile(const std::string& path, int64_t cap, std::vector<uint8_t>& bytes,
                               size_t spare) {
  return readInto(path, cap, bytes, spare);
}

std::string fileReadReason(CFileReadError error, int64_t cap) {
  switch (error) {
    case kReadDone:
      return "read";
    case kReadNoFile:
      return "no regular file";
    case kReadTooLarge:
      return "larger than the " + megabytes(cap) + " cap";
    case kReadFailed:
      return "cannot be read";
  }
  return "cannot be read";
}
