#pragma once
// What the SDL host asks of the system beneath SDL before and while it opens the display:
// host/x11 answers on Linux, host/windows on Windows.

#include "host/Host.h"

#include <string>

struct SDL_Window;

namespace host {

// Before SDL's video starts: the hints and environment the system's display wants. False, with
// a one-line reason ending in how to run Zorbo, when there is plainly no display to open.
bool PrepareDisplay(std::string& error);

// SDL's video did not start, saying `why`: true to try again (`attempt` counts from 0);
// otherwise `why` holds the best reason known.
bool RetryDisplay(int attempt, std::string& why);

// How to run Zorbo when no display could be opened.
const char* HowToRun();

// The launcher's startup-notification id, taken out of the environment so that a program
// started from Zorbo does not take it for its own; empty when there is none.
std::string TakeStartupId();

// The scale the desktop asks of programs (1.0 at 96 dots an inch); 0 when it does not say, so
// that the caller looks elsewhere.
double DesktopScale();

// A window SDL has just made, before it is first shown: what the system must be told of its
// kind and its owner (null for none) that SDL does not tell it.
void PrepareWindow(SDL_Window* window, WindowRole::Kind kind, SDL_Window* owner);

}  // namespace host
