#pragma once
// Player ships, enemies and options listed by kind, so that objects can find one another.
//
// Objects add themselves when they are made, with their alive flag. An entry stays until the
// sweep at the end of the frame (sweepWorld) finds its flag at 0, so a visitor may meet an
// object that died earlier in the same frame, but never one that was released.

#include <cstdint>

constexpr int32_t kKindPlayer = 0;
constexpr int32_t kKindEnemy = 1;
constexpr int32_t kKindOption = 2;
constexpr int32_t kKindCount = 3;

struct CKindEntry {
  void* object = nullptr;
  int32_t* alive = nullptr;
  CKindEntry* next = nullptr;
};

struct CKindRegistry {
  CKindEntry* head[kKindCount] = {nullptr, nullptr, nullptr};  // zero-filled sentinels
  CKindEntry* tail[kKindCount] = {nullptr, nullptr, nullptr};
};

using KindVisitor = void (*)(void* object, void* user);

void kindInit(CKindRegistry& registry);
void kindAdd(CKindRegistry& registry, void* object, int32_t kind, int32_t* alive);
void kindSweep(CKindRegistry& registry);
void kindClear(CKindRegistry& registry);
void kindDestroy(CKindRegistry& registry);
// Visits every entry of the kind in order, dead ones included until the next sweep.
void kindVisit(CKindRegistry& registry, int32_t kind, KindVisitor visitor, void* user);
