/*
 * Checks the linked list that runs a callback for each object, and the different ways its walks
 * treat the alive flag. Every entry holds an owner, a callback and a pointer to a flag, and the
 * list starts with a sentinel entry that has no owner. The probes log their id when called, so the
 * log shows who was called and in what order, while owners reads back what is still linked. The
 * last test joins several lists and a kind registry to check the order of a level reset, in which
 * objects are deleted only after the other lists have let go of them.
 */
#include "runtime/object_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/kind_registry.h"

namespace {

// A game object stand-in: each call records "id" in the shared log.
struct Probe {
  int32_t id = 0;
  int32_t alive = -1;
  int32_t dieOnUpdate = 0;          // clears its own flag inside its update
  CObjectList* appendTo = nullptr;  // appends `spawn` to this list inside its update
  Probe* spawn = nullptr;
  double lastFrameTime = 0.0;
};

std::vector<int32_t> calls;

void updateProbe(Probe* probe, double frameTime) {
  calls.push_back(probe->id);
  probe->lastFrameTime = frameTime;
  if (probe->appendTo) {
    // The new entry goes to the tail while runUpdate is still walking the list. Its callback is
    // updateProbe as well, so the spawned probe can append another in its turn.
    listAdd(*probe->appendTo, probe->spawn, listThunk<updateProbe>, &probe->spawn->alive);
    probe->appendTo = nullptr;
  }
  // Comes after the append, so that one call can both add an entry and end its own.
  if (probe->dieOnUpdate) probe->alive = 0;
}

void drawProbe(Probe* probe) {
  calls.push_back(probe->id);
}

// Entries after the sentinel, as owners, checking the links and the tail on the way.
std::vector<Probe*> owners(const CObjectList& list) {
  std::vector<Probe*> result;
  // Starts at the sentinel, so for an empty list the tail check below asks for tail == head.
  const CListEntry* last = list.head;
  for (const CListEntry* e = list.head->next; e; e = e->next) {
    result.push_back(static_cast<Probe*>(e->owner));
    last = e;
  }
  EXPECT_EQ(list.tail, last);
  EXPECT_EQ(list.tail->next, nullptr);
  return result;
}

class ObjectListTest : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    listInit(list);
    for (int32_t i = 0; i < 3; ++i) probes[i].id = i + 1;
  }
  void TearDown() override { listDestroy(list); }

  void addAll(ListCallback callback) {
    for (Probe& p : probes) listAdd(list, &p, callback, &p.alive);
  }

  CObjectList list;
  Probe probes[3];
};

TEST_F(ObjectListTest, EmptyListWalksDoNothing) {
  CListEntry* sentinel = list.head;
  runUpdate(list, 0.05);
  runDraw(list);
  runRelease(list);
  releaseAll(list);
  listClear(list);
  EXPECT_EQ(list.head, sentinel);
  EXPECT_EQ(list.tail, list.head);
  EXPECT_EQ(list.head->next, nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ObjectListTest, UpdatePassesFrameTimeInInsertionOrder) {
  addAll(listThunk<updateProbe>);
  runUpdate(list, 0.025);
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3}));
  for (const Probe& p : probes) EXPECT_EQ(p.lastFrameTime, 0.025);
}

TEST_F(ObjectListTest, UpdateThatClearsItsOwnFlagDropsTheEntryAtOnce) {
  struct Case {
    int32_t dying;
    std::vector<int32_t> left;
  };
  const Case cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dying);
    calls.clear();
    listClear(list);
    // Keeps the id and puts every other field back to its default, which also revives the probe
    // that died in the case before.
    for (Probe& p : probes) p = Probe{p.id};
    probes[c.dying].dieOnUpdate = -1;
    addAll(listThunk<updateProbe>);

    runUpdate(list, 0.01);
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3}));
    std::vector<int32_t> ids;
    for (Probe* p : owners(list)) ids.push_back(p->id);
    EXPECT_EQ(ids, c.left);

    // The dropped entry is never called again, and appending still works after the tail moved.
    calls.clear();
    // Goes out of scope at the end of the round with its entry still in the list. The next round's
    // listClear, or listDestroy in TearDown, drops that entry without calling it.
    Probe extra{9};
    listAdd(list, &extra, listThunk<updateProbe>, &extra.alive);
    runUpdate(list, 0.01);
    std::vector<int32_t> expected = c.left;
    expected.push_back(9);
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(ObjectListTest, EntryAppendedDuringTheWalkIsUpdatedInTheSameWalk) {
  Probe first{7}, second{8};
  probes[0].appendTo = &list;  // from the middle of the list
  probes[0].spawn = &first;
  first.appendTo = &list;  // from the tail, while dying in the same call
  first.spawn = &second;
  first.dieOnUpdate = -1;
  addAll(listThunk<updateProbe>);

  runUpdate(list, 0.01);
  // Probe 1 puts 7 behind 3. When the walk reaches 7, the tail, it appends 8 and dies in the same
  // call, so the walk must read the next link after the callback: read before, it would be null
  // and 8 would be missed.
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3, 7, 8}));
  EXPECT_EQ(owners(list), (std::vector<Probe*>{&probes[0], &probes[1], &probes[2], &second}));
}

TEST_F(ObjectListTest, AlreadyDeadEntryInEachWalk) {
  probes[1].alive = 0;
  struct Case {
    const char* walk;
    void (*run)(CObjectList&);
    std::vector<int32_t> called;
  };
  // Probe 2 is dead before the walk begins. The update calls it once more, as it looks at the flag
  // only after the call; the draw drops it uncalled; the release calls only the dead one. In all
  // three cases the entry is gone afterwards.
  const Case cases[] = {
      {"update", [](CObjectList& l) { runUpdate(l, 0.01); }, {1, 2, 3}},
      {"draw", [](CObjectList& l) { runDraw(l); }, {1, 3}},
      {"release", [](CObjectList& l) { runRelease(l); }, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    calls.clear();
    listClear(list);
    // A callback without a frame time serves all three walks, so the same log can be compared for
    // each of them.
    addAll(listThunk<drawProbe>);
    c.run(list);
    EXPECT_EQ(calls, c.called);
    EXPECT_EQ(owners(list), (std::vector<Probe*>{&probes[0], &probes[2]}));
  }
}

TEST_F(ObjectListTest, ReleaseAllCallsEveryEntryOnceInOrder) {
  probes[0].alive = 0;
  probes[2].alive = 0;
  Probe fixed{4};
  addAll(listThunk<drawProbe>);
  listAdd(list, &fixed, listThunk<drawProbe>, &alwaysAlive);
  releaseAll(list);
  // Flags play no part here: two dead entries, a live one and one tied to alwaysAlive are each
  // called once. Only the sentinel is left.
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(list.tail, list.head);
  EXPECT_EQ(list.head->next, nullptr);
}

TEST_F(ObjectListTest, AlwaysAliveEntriesSurviveEveryWalk) {
  Probe fixed{5};
  fixed.dieOnUpdate = -1;  // clears its own flag, which no list reads
  listAdd(list, &fixed, listThunk<updateProbe>, &alwaysAlive);
  runUpdate(list, 0.01);
  runDraw(list);
  runRelease(list);
  // One call comes from the update and one from the draw. The release walk adds none, since it
  // calls only entries whose flag is 0.
  EXPECT_EQ(calls, (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(owners(list), (std::vector<Probe*>{&fixed}));
  EXPECT_EQ(alwaysAlive, -1);
}

TEST(ObjectListDestroy, FreesEverythingAndNullsTheEnds) {
  CObjectList list;
  listInit(list);
  int32_t flag = -1;
  // The owner is null, and drawProbe would read its id, so a destroy that ran the callback of a
  // plain list would crash here.
  listAdd(list, nullptr, listThunk<drawProbe>, &flag);
  listDestroy(list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  listDestroy(list);  // a second destroy finds nothing to free
}

// Destroying the release list destroys every owner still in it, live or dead, once, in order;
// any other list only frees its entries.
TEST(ObjectListDestroy, TheReleaseListReleasesWhatIsLeft) {
  calls.clear();
  Probe live, dead;
  live.id = 1;
  dead.id = 2;
  dead.alive = 0;
  CObjectList release, draw;
  listInit(release, kLeftoversReleased);
  listInit(draw);
  for (CObjectList* list : {&release, &draw}) {
    listAdd(*list, &live, listThunk<drawProbe>, &live.alive);
    listAdd(*list, &dead, listThunk<drawProbe>, &dead.alive);
  }
  // The plain list goes first, so the empty log shows that it called nobody before the release
  // list adds its two calls.
  listDestroy(draw);
  EXPECT_TRUE(calls.empty());
  listDestroy(release);
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(release.head, nullptr);
}

// The level-reset order: every object is destroyed by its release callback only once no other
// list holds an entry for it.
struct World {
  CObjectList update, draw, release, late;
  CKindRegistry kinds;
};
// Lets releaseBody, which is handed only the body, reach the lists it has to search. It points at
// a local of the test, so it is set to null before that test ends.
World* world = nullptr;
int32_t released = 0;

bool refers(const CObjectList& list, void* object) {
  for (const CListEntry* e = list.head->next; e; e = e->next)
    if (e->owner == object) return true;
  return false;
}

struct Body {
  int32_t alive = -1;
};

// The user pointer carries the body being released, so a match means that the registry still lists
// it.
void visitFor(void* object, void* user) {
  if (object == user) ADD_FAILURE() << "kind entry outlives its object";
}

// All searches come before the delete. They only compare pointers, and a body found anywhere fails
// the test. Every kind is searched, because a body does not know its own.
void releaseBody(Body* body) {
  EXPECT_FALSE(refers(world->update, body));
  EXPECT_FALSE(refers(world->draw, body));
  EXPECT_FALSE(refers(world->late, body));
  for (int32_t k = 0; k < kKindCount; ++k) kindVisit(world->kinds, k, visitFor, body);
  ++released;
  delete body;
}

void noop(Body*) {}
void noopTimed(Body*, double) {}

TEST(ObjectListReset, ReleasesEachObjectAfterEveryOtherListDroppedIt) {
  World w;
  world = &w;
  released = 0;
  listInit(w.update);
  listInit(w.draw);
  listInit(w.release);
  kindInit(w.kinds);
  listInit(w.late);
  for (int32_t i = 0; i < 4; ++i) {
    auto* body = new Body;
    if (i == 3) body->alive = 0;  // dead but not yet released
    listAdd(w.update, body, listThunk<noopTimed>, &body->alive);
    listAdd(w.draw, body, listThunk<noop>, &body->alive);
    listAdd(w.late, body, listThunk<noopTimed>, &body->alive);
    kindAdd(w.kinds, body, i % kKindCount, &body->alive);
    // The first body's entry is tied to alwaysAlive and the last body is already dead. releaseAll
    // must call both all the same, which is why four releases are expected.
    listAdd(w.release, body, listThunk<releaseBody>, i == 0 ? &alwaysAlive : &body->alive);
  }

  // The entries of these lists point at flags inside the bodies, so they must be gone before
  // releaseAll deletes the bodies. Put releaseAll first and the checks in releaseBody fail.
  listClear(w.update);
  listClear(w.draw);
  kindClear(w.kinds);
  listClear(w.late);
  releaseAll(w.release);
  EXPECT_EQ(released, 4);

  // By now the lists hold nothing but their sentinels, so destroying them calls nobody and reads
  // no deleted body.
  listDestroy(w.late);
  kindDestroy(w.kinds);
  listDestroy(w.release);
  listDestroy(w.draw);
  listDestroy(w.update);
  world = nullptr;
}

}  // namespace
