// Whether a window can have a GL that draws on a GPU, told without making one.
#pragma once

#include <SDL.h>

namespace outpost::desktop {

/// True when the window's display can only have a GL that rasterises on the CPU (a virtual
/// display, a machine without a GPU driver, LIBGL_ALWAYS_SOFTWARE). False when it has a GPU or
/// cannot tell.
bool DisplayHasNoGpu(SDL_Window* window);

}  // namespace outpost::desktop
