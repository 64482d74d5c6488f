#pragma once
// Sprite sheets the game draws with its transparent put: each needs the magenta key colour.

#include "session.h"

// After the data files are checked (their sheets are then in the image store).
void checkSheetKeys(CCheck& check);
