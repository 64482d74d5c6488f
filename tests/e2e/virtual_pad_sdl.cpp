// The pretend controller on SDL's virtual joysticks: a game-controller type joystick whose
// buttons and axes come in SDL's own controller order, so SDL maps it one to one.
#include <SDL.h>

#include "virtual_pad.h"

namespace {

int padDeviceIndex() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickIsVirtual(i)) return i;
  }
  return -1;
}

SDL_Joystick* pad = nullptr;

}  // namespace

int32_t virtualPadAttach() {
  if (pad) return -1;
  if (SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                SDL_CONTROLLER_BUTTON_MAX, 0) < 0) {
    return 0;
  }
  const int index = padDeviceIndex();
  pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  return pad ? -1 : 0;
}

void virtualPadDetach() {
  if (!pad) return;
  SDL_JoystickClose(pad);
  pad = nullptr;
  const int index = padDeviceIndex();
  if (index >= 0) SDL_JoystickDetachVirtual(index);
}

int32_t virtualPadButton(const char* name, int32_t down) {
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
  if (!pad || button == SDL_CONTROLLER_BUTTON_INVALID) return 0;
  return SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0) == 0 ? -1 : 0;
}

int32_t virtualPadAxis(const char* name, int32_t value) {
  const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name);
  if (!pad || axis == SDL_CONTROLLER_AXIS_INVALID) return 0;
  return SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(value)) == 0 ? -1 : 0;
}
