#pragma once
// Ship controllers: the keyboard in play, a random wander in the demo.

#include <cstdint>
#include <string>

struct CGame;

struct CPlayer;
struct CController;

using SteerProc = void (*)(CController* controller, double frameTime);

struct CController {
  CPlayer* ship = nullptr;  // borrowed
  int32_t alive = -1;
  SteerProc steer = nullptr;
};

// "keyboard" or "demo" (exact); any other name makes nothing and returns null.
CController* createController(CGame& game, const std::string& name);
void updateController(CController* controller, double frameTime);
void releaseController(CController* controller);
void steerKeyboard(CController* controller, double frameTime);
void steerDemo(CController* controller, double frameTime);
