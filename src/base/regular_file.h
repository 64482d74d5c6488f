#pragma once
// Content files are opened only when they are regular files, and never wait on the open: a FIFO
// would block for ever, a device such as /dev/zero never ends, a folder holds no bytes.

#include <cstdint>
#include <string>
#include <vector>

// A descriptor for reading (blocking again once open) when path names a regular file; -1 for
// anything else or when it cannot be opened.
int openRegularFile(const char* path);

// Why a whole-file read failed, for the loader's message; kReadDone when it did not.
enum CFileReadError : int32_t {
  kReadDone = 0,
  kReadNoFile,    // missing, unopenable, or not a regular file
  kReadTooLarge,  // larger than the cap of its kind
  kReadFailed,    // an error while reading, or no memory for the bytes
};

// The whole of a regular file of at most cap bytes into bytes (emptied on failure). spare: room
// the caller may append without the buffer moving. Never throws.
CFileReadError readRegularFile(const std::string& path, int64_t cap, std::string& bytes);
CFileReadError readRegularFile(const std::string& path, int64_t cap, std::vector<uint8_t>& bytes,
                               size_t spare = 0);
// A short reason, as "larger than the 128 MB cap", for a message.
std::string fileReadReason(CFileReadError error, int64_t cap);
