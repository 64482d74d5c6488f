#pragma once
// Play: the user's ship, the attack scheduler, the score line and the pause.
void enterPlay();
void playFrame();
