// SDL2, opened when a window or a sound device is first wanted instead of
// when textshow starts (shared_libraries.h): a headless run never loads it
// and the fifty libraries it brings. Each function the window and the
// sound device call is a pointer here, of SDL's own type, called as
// sdl_lib::NAME.
#pragma once

#include <string>

#include <SDL.h>
#include <SDL_syswm.h>

// Every function of SDL that the program calls.
#define TEXTSHOW_SDL_CALLS(X) \
  X(SDL_BlitSurface) \
  X(SDL_CloseAudioDevice) \
  X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_CreateWindow) \
  X(SDL_Delay) \
  X(SDL_DestroyWindow) \
  X(SDL_FillRect) \
  X(SDL_FreeSurface) \
  X(SDL_GetCurrentDisplayMode) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetDisplayBounds) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) \
  X(SDL_GetModState) \
  X(SDL_GetQueuedAudioSize) \
  X(SDL_GetWindowDisplayIndex) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowPosition) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSizeInPixels) \
  X(SDL_GetWindowSurface) \
  X(SDL_GetWindowWMInfo) \
  X(SDL_InitSubSystem) \
  X(SDL_MapRGB) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) \
  X(SDL_PushEvent) \
  X(SDL_QueueAudio) \
  X(SDL_QuitSubSystem) \
  X(SDL_RegisterEvents) \
  X(SDL_SetHint) \
  X(SDL_SetHintWithPriority) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_SetWindowMinimumSize) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_SetWindowTitle) \
  X(SDL_ShowCursor) \
  X(SDL_ShowWindow) \
  X(SDL_StartTextInput) \
  X(SDL_TLSCleanup) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEventTimeout)

namespace textshow {

namespace sdl_lib {
#define TEXTSHOW_SDL_CALL_POINTER(name) extern decltype(&::name) name;
TEXTSHOW_SDL_CALLS(TEXTSHOW_SDL_CALL_POINTER)
#undef TEXTSHOW_SDL_CALL_POINTER
}  // namespace sdl_lib

// Opens SDL (once; later calls only say how the first went) and sets every
// pointer of sdl_lib. False with the reason when SDL or one of its
// functions is missing: then no window opens and the show is silent.
bool OpenSdlLibrary(std::string& error);

}  // namespace textshow
