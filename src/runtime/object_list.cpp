/*
 * Runs callbacks from singly linked lists behind a sentinel head, in the order the entries were
 * added. The three walks differ in how they use the alive flag: update tests it after the call,
 * draw before it, and release calls only entries whose flag is 0. Each walk holds on to the
 * previous entry, which dropAfter needs to unlink the current one.
 */
#include "runtime/object_list.h"

int32_t alwaysAlive = -1;

void listInit(CObjectList& list, CListLeftovers leftovers) {
  list.head = new CListEntry{};
  list.tail = list.head;
  list.leftovers = leftovers;
}

void listAdd(CObjectList& list, void* owner, ListCallback callback, int32_t* alive) {
  auto* entry = new CListEntry{owner, callback, alive, nullptr};
  list.tail->next = entry;
  list.tail = entry;
}

namespace {

// Unlinks the entry after previous and frees it.
void dropAfter(CObjectList& list, CListEntry* previous) {
  CListEntry* current = previous->next;
  previous->next = current->next;
  if (list.tail == current) list.tail = previous;
  delete current;
}

}  // namespace

void runUpdate(CObjectList& list, double frameTime) {
  CListEntry* previous = list.head;
  // The next entry is read again after every call, so entries appended by a callback are
  // reached in this same walk.
  while (CListEntry* current = previous->next) {
    current->callback(current->owner, frameTime);
    if (*current->alive == 0) {
      dropAfter(list, previous);
    } else {
      previous = current;
    }
  }
}

void runDraw(CObjectList& list) {
  CListEntry* previous = list.head;
  while (CListEntry* current = previous->next) {
    if (*current->alive == 0) {
      dropAfter(list, previous);
    } else {
      current->callback(current->owner, 0.0);
      previous = current;
    }
  }
}

void runRelease(CObjectList& list) {
  CListEntry* previous = list.head;
  while (CListEntry* current = previous->next) {
    if (*current->alive == 0) {
      // The flag may lie inside the owner that this call destroys, so it is tested before the call
      // and not read again.
      current->callback(current->owner, 0.0);
      dropAfter(list, previous);
    } else {
      previous = current;
    }
  }
}

namespace {

// Detaches the chain before walking it, so the list is already empty and consistent while the
// callbacks run.
void emptyList(CObjectList& list, bool callEach) {
  CListEntry* current = list.head->next;
  list.head->next = nullptr;
  list.tail = list.head;
  while (current) {
    CListEntry* next = current->next;
    // The alive flag is not consulted here, so owners still alive are called too.
    if (callEach) current->callback(current->owner, 0.0);
    delete current;
    current = next;
  }
}

}  // namespace

void listClear(CObjectList& list) {
  emptyList(list, false);
}
void releaseAll(CObjectList& list) {
  emptyList(list, true);
}

void listDestroy(CObjectList& list) {
  if (!list.head) return;
  emptyList(list, list.leftovers == kLeftoversReleased);
  delete list.head;
  list.head = nullptr;
  list.tail = nullptr;
}
