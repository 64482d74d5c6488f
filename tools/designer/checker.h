#pragma once
// Everything maruk-check looks at, in the game folder that is the working folder: the data
// files, the paths and the map as the game reads them, then a trial run of the game itself.

#include "session.h"

void checkGameFolder(CCheck& check);
// The files alone, without the trial run.
void checkContentFiles(CCheck& check);
