#pragma once
// Tests of failed allocations run the loader in a forked child whose address space is capped a
// little above what it already uses.

#include <cstdint>

// Leaves the calling process room for only `more` further bytes of address space; ends the
// process with status 3 when the limit cannot be set. Sanitizers reserve far more than that up
// front, so callers run only in the plain builds.
void limitAddressSpace(int64_t more);
