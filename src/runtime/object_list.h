#pragma once
// Callback lists: every game object takes part in a frame through entries that name it, the
// function to call for it and its alive flag.

#include <cstdint>

// Update callbacks get the frame time; draw and release callbacks ignore it (see listThunk).
using ListCallback = void (*)(void* owner, double frameTime);

struct CListEntry {
  void* owner = nullptr;
  ListCallback callback = nullptr;
  int32_t* alive = nullptr;  // -1 alive, 0 dead; walks test zero against non-zero
  CListEntry* next = nullptr;
};

// What listDestroy does with the entries still in a list: the release list destroys their owners.
enum CListLeftovers : int32_t { kLeftoversFreed, kLeftoversReleased };

struct CObjectList {
  CListEntry* head = nullptr;  // zero-filled sentinel, never called or tested
  CListEntry* tail = nullptr;  // == head while empty
  CListLeftovers leftovers = kLeftoversFreed;
};

// Fixed at -1: no walk ever drops an entry that points here.
extern int32_t alwaysAlive;

void listInit(CObjectList& list, CListLeftovers leftovers = kLeftoversFreed);
void listAdd(CObjectList& list, void* owner, ListCallback callback, int32_t* alive);
void runUpdate(CObjectList& list, double frameTime);
void runDraw(CObjectList& list);
void runRelease(CObjectList& list);
void listClear(CObjectList& list);
void releaseAll(CObjectList& list);
// releaseAll for a list made with kLeftoversReleased, listClear otherwise; then frees the sentinel.
void listDestroy(CObjectList& list);

// Adapts a typed callback, void f(T*) or void f(T*, double), to a list entry:
//   listAdd(game.drawList, ship, listThunk<drawPlayer>, &ship->alive);
template <typename F>
struct ListOwner;
template <typename T>
struct ListOwner<void (*)(T*)> {
  using Type = T;
  static constexpr bool kTimed = false;
};
template <typename T>
struct ListOwner<void (*)(T*, double)> {
  using Type = T;
  static constexpr bool kTimed = true;
};

template <auto Fn>
void listThunk(void* owner, double frameTime) {
  using Owner = ListOwner<decltype(Fn)>;
  auto* typed = static_cast<typename Owner::Type*>(owner);
  if constexpr (Owner::kTimed) {
    Fn(typed, frameTime);
  } else {
    (void)frameTime;
    Fn(typed);
  }
}
