// What the display server knows of the window that SDL may not: its size
// on the screen and whether a window manager runs that carries out a full
// screen (SDL takes the full screen's size as given even where nobody made
// the window that large, as on a bare X server).
#pragma once

struct SDL_Window;

namespace textshow {

// The window's size on the screen, in pixels, as the X server has it.
// False where the window is not on an X server (SDL's sizes are then the
// ones to go by).
bool ServerWindowSize(SDL_Window* window, int& width, int& height);

// Whether a window manager runs that takes full-screen requests (one that
// announces itself as the freedesktop.org hints ask). True where the window
// is not on an X server.
bool FullScreenManaged(SDL_Window* window);

}  // namespace textshow
