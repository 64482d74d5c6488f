#pragma once
// The one game record: the state of every subsystem, built and released once per cycle of the
// run loop.
//
// Lifetimes. The record itself lives for the whole process (the global `game`); its constructor
// makes the empty object lists and kind registry, its destructor releases what is still in them.
// buildGame (game/run_loop.h) fills it at the start of a cycle and releaseGame empties it, in the
// reverse order; a restart (Ctrl+F4) is one release and one build. Within a cycle:
//  - the stores live for the whole cycle and own what they hold, lending it out: sprite sheets
//    (the screen's image store), effects and music (the sound system), flight paths (the path
//    store) and prototypes (the three tables). A borrower never frees, and may keep the pointer
//    or handle until the cycle ends.
//  - game objects live from their creation to their release callback (runtime/object_list.h);
//    every demo or play start empties the world first (resetPlayfield).
//  - player, controller, optionFormation and levelMap are borrowed: their release entries own
//    them, and the record only forgets them when the world is emptied.
//
// A function that is handed a CGame& reaches the game only through it and the callbacks it runs;
// the data files' field setters are handed the record their loader was. One that is not handed
// it uses `game`, as the callbacks do (the objects' list, hit and visit entries, triggers'
// actions): they have nowhere else to get it from.

#include <cstdint>

#include "base/prototype_table.h"
#include "data/class_registry.h"
#include "director/director.h"
#include "gfx/particles.h"
#include "gfx/screen.h"
#include "paths/path_store.h"
#include "runtime/collision.h"
#include "runtime/kind_registry.h"
#include "runtime/object_list.h"
#include "sound/sound_system.h"

struct CController;
struct CMap;
struct COptionFormation;
struct CPlayer;

// These carry no data: they only name the groups of creation operations.
struct CActorFactory {};
struct CControllerFactory {};
struct CTriggerFactory {};
struct CAttackHelper {};

struct CGame {
  double lastFrameTime = 0.0;  // while paused: the time between the last frame and the pause
  double frameDelta = 0.0;     // never more than 0.1
  CScreen screen;
  CSoundSystem sound;
  CCollisionGroups collisionGroups;
  CParticleSystem particles;
  CPathStore paths;
  CObjectList updateList;
  CObjectList drawList;
  CObjectList releaseList;
  CKindRegistry kindRegistry;
  CObjectList lateUpdateList;
  CActorFactory actorFactory;
  CControllerFactory controllerFactory;
  CTriggerFactory triggerFactory;
  CAttackHelper attackHelper;
  CPrototypeNode* enemyPrototypes = nullptr;
  CPrototypeNode* weaponPrototypes = nullptr;
  CPrototypeNode* attackWordPrototypes = nullptr;
  CDirector director;
  COptionFormation* optionFormation = nullptr;
  CController* controller = nullptr;
  CMap* levelMap = nullptr;
  CPlayer* player = nullptr;
  int32_t levelMusic = 0;  // -1 when it failed to load
  CClassEntry* classRegistry = nullptr;
  int32_t score = 0;     // never reset
  int32_t demoMode = 0;  // -1 while the demo runs: silences effects
  int32_t menuEntered = 0;
  int32_t menuState = 0;
  int32_t menuSelection = 0;  // 0 none, 1 to 4
  int32_t gameEntered = 0;
  int32_t level = 0;
  int32_t gameState = 0;
  int32_t paused = 0;
  int32_t quitRequested = 0;
  int32_t restartRequested = 0;
  CSpriteSheet* menuSheet = nullptr;  // owned by the image store
  // From the command line, kept over restarts: -1 makes every cycle's window fullscreen as F11
  // does; 0 leaves the sound kit unstarted, so the game runs silent.
  int32_t startFullscreen = 0;
  int32_t soundWanted = -1;
  // --at: the seconds into the level where every play starts; -1 when not given (its start).
  double playFrom = -1.0;
  // The seconds of the level this play has run, and where the play of a cycle rebuilt for
  // changed mod files starts (-1: none, the cycle opens on the menu as a restart does).
  double playTime = 0.0;
  double resumeAt = -1.0;
  double playOpenTimer = 0.0;  // the director's attack timer when this play started
  // The mods' fingerprint when the cycle was built, and the timer reading of the next look.
  uint64_t modStamp = 0;
  double modPollTime = 0.0;

  CGame();
  ~CGame();
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;
};

extern CGame game;
