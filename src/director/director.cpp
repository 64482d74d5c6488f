#include "director/director.h"

void setAiSettings(CDirector& director, const std::string& difficulty, const std::string& boss,
                   const std::string& enemies, const std::string& words) {
  director.difficulty = difficulty;
  director.boss = boss;
  director.enemies = enemies;
  // Two spaces in a row give an empty name; the scheduler copes with names that match nothing.
  director.words = splitFields(words, " ");
}
