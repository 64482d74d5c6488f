#pragma once
// The attack director: the level's ai settings and the scheduling of enemy waves in play.
//
// The level loader sets the settings; playFrame calls scheduleAttacks once a frame while not
// paused, before the update walk, so a wave started now is updated in this same frame.

#include <string>

#include "data/field_list.h"

struct CGame;

struct CDirector {
  std::string difficulty;
  std::string boss;
  std::string enemies;
  CFieldList words;          // "ai.words" split at every space
  double attackTimer = 0.0;  // never reset after the process starts
};

void setAiSettings(CDirector& director, const std::string& difficulty, const std::string& boss,
                   const std::string& enemies, const std::string& words);
// Launches the attacks of the record's director.
void scheduleAttacks(CGame& game, double dt);
