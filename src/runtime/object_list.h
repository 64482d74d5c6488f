#pragma once
// Callback lists: every game object takes part in a frame through entries that name it, the
// function to call for it and its alive flag.
//
// The four lists of the game record (updateList, lateUpdateList, drawList, releaseList) are
// walked by the play and demo frames (game/playfield.h) once a frame, in that order: the two
// update walks, the draw walk, then the release walk after the kind registry's sweep. Paused,
// only the draw walk runs.
//
// The alive protocol, which keeps every entry from calling an object after it is gone:
//  - An object registers its entries when it is made, all pointing at its own alive flag (-1).
//  - It dies by setting that flag to 0, only inside its own update callback or that of the
//    object that drives it (a formation for its options). Anything else that wants it dead (a
//    hit, damage) clears its collidable flag or lowers its counters instead, and the object's
//    next update turns that into death. So an owner clears collidable no later than alive.
//  - Entries are dropped lazily, by the walk that reaches them with the flag at 0: the update
//    walk after one last call, the draw walk without a call, the kind sweep, and last the release
//    walk, whose callback destroys the object. By the next frame nothing refers to it.
//  - A callback may append to any list, the one being walked included (the new entry is reached
//    in the same walk). It must not free entries, clear or destroy a list, or destroy another
//    object: emptying the world is asked for through the game record and done between frames.
//  - A release callback destroys its owner and what the owner owns, nothing else. It may not
//    touch other objects: they may already be gone.
//
// The lists never free an owner; only its release entry does. A level reset and the end of a
// cycle (resetPlayfield, releaseGame: game/run_loop.h) empty them between frames: the other
// lists and the kind registry first, and the release list last, calling every owner.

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
