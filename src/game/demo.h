#pragma once
// The computer-played demo behind the title menu.
void enterDemo();
void demoFrame();
