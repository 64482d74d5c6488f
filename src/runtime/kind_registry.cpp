/*
 * Keeps one singly linked list per kind, each behind a sentinel head, so that appending and
 * unlinking need no case for an empty list. Adding, sweeping, clearing and visiting all go through
 * the sentinels, so kindInit must run first, and again after kindDestroy.
 */
#include "runtime/kind_registry.h"

void kindInit(CKindRegistry& registry) {
  for (int32_t k = 0; k < kKindCount; ++k) {
    registry.head[k] = new CKindEntry{};
    registry.tail[k] = registry.head[k];
  }
}

void kindAdd(CKindRegistry& registry, void* object, int32_t kind, int32_t* alive) {
  auto* entry = new CKindEntry{object, alive, nullptr};
  registry.tail[kind]->next = entry;
  registry.tail[kind] = entry;
}

void kindSweep(CKindRegistry& registry) {
  for (int32_t k = 0; k < kKindCount; ++k) {
    CKindEntry* previous = registry.head[k];
    while (CKindEntry* current = previous->next) {
      if (*current->alive == 0) {
        previous->next = current->next;
        // When the last entry goes, the tail steps back to its predecessor; otherwise the next
        // kindAdd would write through a freed entry.
        if (registry.tail[k] == current) registry.tail[k] = previous;
        delete current;
      } else {
        previous = current;
      }
    }
  }
}

void kindClear(CKindRegistry& registry) {
  for (int32_t k = 0; k < kKindCount; ++k) {
    CKindEntry* current = registry.head[k]->next;
    registry.head[k]->next = nullptr;
    registry.tail[k] = registry.head[k];
    while (current) {
      CKindEntry* next = current->next;
      delete current;
      current = next;
    }
  }
}

void kindDestroy(CKindRegistry& registry) {
  // A null first sentinel means never initialised or already destroyed, so a repeated call does
  // nothing.
  if (!registry.head[0]) return;
  kindClear(registry);
  for (int32_t k = 0; k < kKindCount; ++k) {
    delete registry.head[k];
    registry.head[k] = nullptr;
    registry.tail[k] = nullptr;
  }
}

// An entry added while the last one is being visited is not reached, because next was already read
// as null.
void kindVisit(CKindRegistry& registry, int32_t kind, KindVisitor visitor, void* user) {
  CKindEntry* current = registry.head[kind]->next;
  while (current) {
    CKindEntry* next = current->next;  // read first: the visitor may add to this kind
    visitor(current->object, user);
    current = next;
  }
}
