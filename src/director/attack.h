#pragma once
// Running attacks: a wave released enemy by enemy along its path.

#include <string>

struct CAttackWord;
struct CGame;

// Null when no attack word has that name (exact).
CAttackWord* launchAttack(CGame& game, const std::string& name);
CAttackWord* startAttack(CGame& game, const CAttackWord* prototype);
void updateAttack(CAttackWord* attack, double dt);
void releaseAttack(CAttackWord* attack);
