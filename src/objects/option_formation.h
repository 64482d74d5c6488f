#pragma once
// The formation that moves and fires the options around the ship.

#include <cstdint>
#include <string>
#include <vector>

struct CGame;

struct COption;
struct CPlayer;
struct COptionFormation;

using LayoutProc = void (*)(COptionFormation* formation, double frameTime);

struct COptionFormation {
  std::vector<COption*> options;  // borrowed, in the order collected
  int32_t count = 0;
  double phase = 0.0;
  int32_t alive = -1;
  LayoutProc layout = nullptr;
};

// Null unless name is "circle_iter2". Collects the options that exist now.
COptionFormation* createOptionFormation(CGame& game, const std::string& name);
void updateFormation(COptionFormation* formation, double frameTime);
void releaseFormation(COptionFormation* formation);
void circleLayout(COptionFormation* formation, double frameTime);
// The last ship of the kind registry, or null.
CPlayer* findPlayerShip();
