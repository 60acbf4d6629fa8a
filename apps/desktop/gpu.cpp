// Apart from the rest of the window's code: the X headers define macros (Bool, Status, None)
// that would clash with ours.
#include "apps/desktop/gpu.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

namespace outpost::desktop {

// Asked without making a GL: loading one costs tens of megabytes, dozens of threads and a
// hundred milliseconds before the first frame, only to learn it draws on the CPU.
bool DisplayHasNoGpu(SDL_Window* window) {
  if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE")) {
    if (*forced != 0 && std::string_view(forced) != "0") return true;
  }
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  // An X server that hands its clients a GPU says so with one of these extensions; Xvfb and a
  // server on a plain framebuffer have none. SDL has loaded the library already.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  bool gpu = query == nullptr;  // cannot tell
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (!gpu && query(wm.info.x11.display, extension, &opcode, &event, &error) != 0) gpu = true;
  }
  dlclose(x11);
  return !gpu;
}

}  // namespace outpost::desktop
