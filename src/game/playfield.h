#pragma once
// What the demo and play frames share: the ship's start, and the world's update, draw and sweep
// steps of a frame. A frame calls them in this order, advanceWorld and sweepWorld only while not
// paused; the machines (game/machines.h) run the frame, before the picture is presented.

struct CGame;
struct CPlayer;

// A new ship at the start position (83, 216).
CPlayer* createShipAtStart(CGame& game);
// With frameDelta: the update walk, the late-update walk, the particle step, the crossfade.
void advanceWorld(CGame& game);
// The draw walk, then the particle canvas onto the sprite layer.
void drawWorld(CGame& game);
// Dead objects leave the kind registry, then the release walk destroys them.
void sweepWorld(CGame& game);
