// Opening SDL2 by its soname, when a window or a sound device is first
// wanted.
#include "frontends/sdl_library.h"

#include <string>

#include "frontends/shared_libraries.h"

namespace textshow {

namespace sdl_lib {
#define TEXTSHOW_SDL_CALL_POINTER(name) decltype(&::name) name = nullptr;
TEXTSHOW_SDL_CALLS(TEXTSHOW_SDL_CALL_POINTER)
#undef TEXTSHOW_SDL_CALL_POINTER
}  // namespace sdl_lib

namespace {

// Opens SDL and finds every function; the reason of the first failure
// otherwise.
std::string OpenAll() {
  SharedLibraries libraries;
  std::string why;
  if (!OpenSharedLibraries(libraries, {"libSDL2-2.0.so.0"}, why)) return "SDL2 is missing (" + why + ")";
  std::string missing;
#define TEXTSHOW_SDL_CALL_FIND(name) TEXTSHOW_FIND_SHARED_FUNCTION(sdl_lib, libraries, missing, name)
  TEXTSHOW_SDL_CALLS(TEXTSHOW_SDL_CALL_FIND)
#undef TEXTSHOW_SDL_CALL_FIND
  if (!missing.empty()) return "SDL2 has no " + missing;
  return "";
}

}  // namespace

bool OpenSdlLibrary(std::string& error) {
  static const std::string failure = OpenAll();
  if (!failure.empty()) error = failure;
  return failure.empty();
}

}  // namespace textshow
