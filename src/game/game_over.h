#pragma once
// The rule that ends a game: once the ship's armor plus shield is used up, play starts again
// from level 1. It is a trigger (runtime/trigger.h) run after the collision pass.

struct CGame;
struct CPlayer;
struct CTrigger;

// The trigger that watches the ship, in the record's late-update and release lists; it fires
// once and reaches the record it was added to.
CTrigger* addGameOverTrigger(CGame& game, CPlayer* ship);
