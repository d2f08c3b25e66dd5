// A small X11 client for the end-to-end tests and the start-up benchmark.
//   xclient close WINDOW          asks a window to close (WM_DELETE_WINDOW), as a window manager
//                                 does
//   xclient launch COMMAND...     starts COMMAND, prints the milliseconds until its first
//                                 top-level window is mapped and its resident memory after 2 s
//                                 idle, ends it
//   xclient cover X Y W H MS      lays a pure red window over that part of the screen for MS
//                                 milliseconds and takes it away again, so that what lies below
//                                 must be drawn anew
//   xclient cursor                prints a checksum of the pointer's cursor image, and its name
//                                 when the cursor has one
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return 0;
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int Launch(Display* display, char** command) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    const auto deadline = start + std::chrono::seconds(20);
    bool mapped = false;
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) mapped = true;
        }
        if (!mapped) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long rss = ResidentKiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!mapped) return 1;
    std::printf("%.2f %ld\n", ms, rss);
    return 0;
}

int Cover(Display* display, char** args) {
    const int x = std::atoi(args[0]), y = std::atoi(args[1]);
    const unsigned width = std::strtoul(args[2], nullptr, 10),
                   height = std::strtoul(args[3], nullptr, 10);
    const int screen = DefaultScreen(display);
    XColor red{};
    red.red = 0xFFFF;
    red.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, screen), &red);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = red.pixel;
    const Window cover =
        XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args[4])));
    XDestroyWindow(display, cover);
    XSync(display, False);
    return 0;
}

int PrintCursor(Display* display) {
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) return 1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 1;
    unsigned long sum = image->width * 31 + image->height;
    for (int i = 0; i < image->width * image->height; ++i)
        sum = sum * 1000003 + image->pixels[i];
    std::printf("%lx %s\n", sum, image->name ? image->name : "");
    XFree(image);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclient: cannot open display\n");
        return 2;
    }
    int status = 2;
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        status = Close(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    else if (argc >= 3 && std::strcmp(argv[1], "launch") == 0)
        status = Launch(display, argv + 2);
    else if (argc == 7 && std::strcmp(argv[1], "cover") == 0)
        status = Cover(display, argv + 2);
    else if (argc == 2 && std::strcmp(argv[1], "cursor") == 0)
        status = PrintCursor(display);
    else
        std::fprintf(stderr, "usage: xclient close WINDOW | launch COMMAND... | cover X Y W H MS "
                             "| cursor\n");
    XCloseDisplay(display);
    return status;
}
