// The window host's X11 errors. Xlib's own handler prints any error and ends the program with
// status 1. One error is no fault of ours and comes late: SDL wakes its event wait by sending an
// event to the window over a second connection, and the X server may carry that send out after
// the window's destruction, requested on the first connection, when the program quits right
// after a key or the close button. The BadWindow it answers is read when SDL closes the second
// connection, and a clean quit (its files saved) would end with status 1. Errors about the window
// once it is being closed are let pass; every other error still ends the program as before.
#pragma once

struct SDL_Window;

namespace host {

// Installs the handler, when Xlib can be loaded. It must come before SDL_Init: SDL chains the
// handler it finds there to its own and puts it back before it closes its connections.
void watchX11Errors();

// The window's X11 id; 0 when SDL shows it through another window system.
unsigned long x11Window(SDL_Window* window);

// The X11 window is about to be destroyed: errors naming it from now on are let pass.
void closingX11Window(unsigned long window);

}  // namespace host
