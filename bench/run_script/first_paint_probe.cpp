// Starts a program and answers how long it took until its window, found by its title, showed
// anything but one flat colour: the first painted page. It waits on the X server's events (new
// windows, their titles, and the Damage extension's reports of drawing into the window) and
// looks at the pixels only when something was drawn, so it takes no processor time of its own
// while the program starts.
//
//     first_paint_probe <window title> <program> [<argument>...]
// Prints the seconds (the program's output goes to stderr); exits 1 when no such paint came within 60 s. The
// program is ended after.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

Window FindByTitle(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindByTitle(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// True when the mapped window's pixels are not all one colour.
bool Painted(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool varied = false;
  for (int y = 0; y < attributes.height && !varied; y += 2)
    for (int x = 0; x < attributes.width && !varied; x += 2) varied = XGetPixel(image, x, y) != first;
  XDestroyImage(image);
  return varied;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;  // a window may go between listing and reading it
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <window title> <program> [<argument>...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "no Damage extension\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    dup2(2, 1);  // the program's own output stays off the line with the seconds
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int result = 1;
  Window window = 0;
  bool painted = false;
  // The window is looked for again whenever a window comes or a title changes; once found, its
  // pixels are read only after the server reports drawing into it.
  auto look = [&] {
    if (!window) {
      window = FindByTitle(display, root, argv[1]);
      if (!window) return;
      XDamageCreate(display, window, XDamageReportNonEmpty);
      XSelectInput(display, window, StructureNotifyMask);
    }
    painted = Painted(display, window);
  };
  look();
  const int connection = ConnectionNumber(display);
  while (!painted && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    if (!XPending(display)) {
      // Woken by the server; the timeout only notices a program that ended without a window.
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(connection, &readable);
      timeval wait{0, 200000};
      select(connection + 1, &readable, nullptr, nullptr, &wait);
      if (waitpid(child, nullptr, WNOHANG) == child) break;
      if (!XPending(display)) continue;
    }
    bool again = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify && !window) {
        XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask | StructureNotifyMask);
        again = true;
      } else if (event.type == damageEvent + XDamageNotify) {
        XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None, None);
        again = true;
      } else if (event.type == PropertyNotify || event.type == MapNotify || event.type == ReparentNotify) {
        again = true;
      }
    }
    if (again) look();
  }
  if (painted) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f\n", took.count());
    result = 0;
  }
  kill(-child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return result;
}
