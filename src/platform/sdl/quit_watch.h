#pragma once
// The process leaves within a second of a quit request made at any moment: SIGTERM or SIGINT,
// or the window's close button seen by the platform. The request is read by the game's own quit
// path (Alt+F4 held); if the process is still there a little later (a load that does not beat
// the load pulse, a long release), it ends at once.

// Installs the SIGTERM and SIGINT handlers (in place of SDL's, which only queue an event that
// nobody reads during a load) and starts the watch. Call after SDL_Init.
void quitWatchStart();
// True once a signal asked the process to quit.
bool quitWatchSignalled();
// A quit was requested by other means (the close button): the same grace, then the end.
void quitWatchArm();
