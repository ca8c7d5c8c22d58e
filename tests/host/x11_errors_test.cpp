// The window host's X11 error handler on an X server of the test's own: once its window has been
// closed, an error about that window (as the one SDL's late wakeup event draws) no longer goes to
// the handler there before it, which for a program is Xlib's own that ends it with status 1;
// errors about any other window still do. Skipped where Xvfb, xdotool or setxkbmap is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/window_host.h"
#include "pc/host.h"
#include "support/x11/x_session.h"

// After GoogleTest's headers, as Xlib's macros (None) would break them.
#include <X11/Xlib.h>

// SDL2 and the display libraries behind it keep allocations to the end, which LeakSanitizer
// would report as this test's own (the window tests' programs run with the same setting).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// The handler before the host's: it keeps what each error was about.
std::vector<unsigned long> errorsAbout;
int recordError(Display*, XErrorEvent* error) {
  errorsAbout.push_back(error->resourceid);
  return 0;
}

bool reported(unsigned long window) {
  return std::find(errorsAbout.begin(), errorsAbout.end(), window) != errorsAbout.end();
}

TEST(X11Errors, AfterTheWindowClosedOnlyErrorsAboutItAreLetPass) {
  const std::string missing = testsupport::XSession::missingTool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  testsupport::XSession x;
  if (!x.started()) GTEST_SKIP() << "Xvfb did not start";
  setenv("DISPLAY", x.displayName().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");

  // A connection of the test's own and a window of it, gone, made before the host's so that the
  // server cannot give the host's window id to them later.
  Display* display = XOpenDisplay(x.displayName().c_str());
  ASSERT_NE(display, nullptr);
  const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(display, other);
  XSync(display, False);
  XSetErrorHandler(recordError);

  // The host's window, opened and closed as a program's is: SDL starts and quits in between.
  std::string error;
  std::unique_ptr<pc::Host> host = host::makeWindowHost("x11-errors", error);
  ASSERT_NE(host, nullptr) << error;
  const unsigned long hostWindow = x.waitForWindow("x11-errors");
  ASSERT_NE(hostWindow, 0u);
  host.reset();

  // A request about each window, as SDL's wakeup event is one about its window.
  XMapWindow(display, hostWindow);
  XMapWindow(display, other);
  XSync(display, False);
  EXPECT_FALSE(reported(hostWindow));
  EXPECT_TRUE(reported(other));
  XCloseDisplay(display);
}

}  // namespace
