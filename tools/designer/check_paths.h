#pragma once
// Every ".path" file of Path/, read as loadPath reads it: every line the reader ignores or takes
// otherwise than it looks, every branch to nowhere, and every node no flight reaches.

#include <string>

#include "session.h"

void checkPathFiles(CCheck& check);
// One path file, by its name in the folder ("Path/loop.path").
void checkPathFile(CCheck& check, const std::string& file);

// Nodes a follower reaches before a walk gives up on a path that does not end.
constexpr int32_t kWalkLimit = 100000;
