/*
 * Caps the address space at the size that /proc/self/statm reports, in pages, plus the allowance.
 */
#include "support/address_space.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void limitAddressSpace(int64_t more) {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  long pages = 0;
  if (!statm || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(3);
  std::fclose(statm);
  const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + more;
  // The hard limit drops too, so an unprivileged process cannot raise it again.
  const rlimit lower{limit, limit};
  if (setrlimit(RLIMIT_AS, &lower) != 0) std::_Exit(3);
}
