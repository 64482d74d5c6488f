#pragma once
// The title menu, drawn over whatever the game machine shows.
void enterMenu();
void menuFrame();
