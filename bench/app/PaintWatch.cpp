// Starts a program and tells, from outside, when its main window is first
// painted: a mapped top-level window of that process, at least as large as
// asked, that shows its background colour with something drawn on it. (A
// window just mapped shows what was under it until the program draws.) It watches the
// X server's events (window creation and mapping, damage of the window's
// contents), so that it costs the program under measurement next to nothing.
//
//   paint_watch --background RRGGBB [--min-size WxH] [--save FILE.ppm]
//               [--timeout SECONDS] -- PROGRAM [ARGS...]
//
// Prints "pid N" at once, then "mapped MS" and "painted MS WINDOW WxH"
// (milliseconds since just before the program was started) or "timeout",
// then waits for the program to end and exits with its exit code.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Windows that vanish between an event and a request are no fault.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct Options {
    int minWidth = 100;
    int minHeight = 100;
    unsigned long background = 0;
    bool hasBackground = false;
    std::string save;
    double timeoutSeconds = 60;
    char** command = nullptr;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            if (i + 1 >= argc) return false;
            options.command = argv + i + 1;
            return options.hasBackground;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--min-size") {
            if (std::sscanf(value, "%dx%d", &options.minWidth, &options.minHeight) != 2) return false;
        } else if (arg == "--background") {
            char* end = nullptr;
            options.background = std::strtoul(value, &end, 16);
            options.hasBackground = end && *end == '\0' && std::strlen(value) == 6;
            if (!options.hasBackground) return false;
        } else if (arg == "--save") {
            options.save = value;
        } else if (arg == "--timeout") {
            options.timeoutSeconds = std::atof(value);
        } else {
            return false;
        }
    }
    return false;
}

// A window manager's frame or a top level of another process.
constexpr Window kOther = ~Window(0);

class Watch {
public:
    Watch(Display* display, const Options& options) : display_(display), options_(options) {
        root_ = DefaultRootWindow(display_);
        pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        int error = 0;
        hasDamage_ = XDamageQueryExtension(display_, &damageEvent_, &error);
    }

    void Follow(pid_t pid) { pid_ = pid; }

    /// Handles the queued events; true once the window is painted.
    bool HandleEvents() {
        bool check = false;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            switch (event.type) {
            case CreateNotify:
                // A new top level: its own map and size changes from now on.
                if (event.xcreatewindow.parent == root_)
                    XSelectInput(display_, event.xcreatewindow.window, StructureNotifyMask);
                break;
            case MapNotify:
                check |= event.xmap.window != root_;
                break;
            case ConfigureNotify:
                check |= watched_.count(event.xconfigure.window) > 0;
                break;
            default:
                if (hasDamage_ && event.type == damageEvent_ + XDamageNotify) {
                    const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
                    XDamageSubtract(display_, damage->damage, None, None);
                    check = true;
                }
                break;
            }
        }
        return check && Check();
    }

    /// Looks at every top-level window of the program (also when events
    /// were missed); true once the window is painted.
    bool Check() {
        for (Window window : ProgramWindows()) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, window, &attributes)) continue;
            if (attributes.map_state != IsViewable) continue;
            if (attributes.width < options_.minWidth || attributes.height < options_.minHeight)
                continue;
            if (mappedMs_ < 0) {
                mappedMs_ = NowMs();
            }
            if (hasDamage_ && !watched_.count(window)) {
                watched_.insert(window);
                XDamageCreate(display_, window, XDamageReportNonEmpty);
            }
            const double looked = NowMs();
            if (Painted(window, attributes.width, attributes.height)) {
                paintedMs_ = looked;
                painted_ = window;
                width_ = attributes.width;
                height_ = attributes.height;
                return true;
            }
        }
        return false;
    }

    double MappedMs() const { return mappedMs_; }
    /// When the pixels found painted were read.
    double PaintedMs() const { return paintedMs_; }
    Window PaintedWindow() const { return painted_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    // The client windows of the program: top levels, or inside the window
    // manager's frames, that carry the program's process id.
    std::vector<Window> ProgramWindows() {
        std::vector<Window> found;
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count; ++i) {
            const Window top = children[i];
            auto known = clientOf_.find(top);
            if (known == clientOf_.end()) {
                const Window client = FindClient(top);
                if (client == 0) continue;  // perhaps not yet reparented or named
                known = clientOf_.emplace(top, client).first;
            }
            if (known->second != kOther) found.push_back(known->second);
        }
        if (children) XFree(children);
        return found;
    }

    // The window of the program at or directly below `top`: kOther when it
    // belongs to another process, 0 when it cannot be told yet.
    Window FindClient(Window top) {
        const long pid = WindowPid(top);
        if (pid == pid_) return top;
        if (pid > 0) return kOther;
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window client = 0;
        if (XQueryTree(display_, top, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && client == 0; ++i) {
                const long childPid = WindowPid(children[i]);
                if (childPid == pid_) client = children[i];
                else if (childPid > 0) client = kOther;
            }
            if (children) XFree(children);
        }
        return client;
    }

    long WindowPid(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            if (format == 32 && items == 1) pid = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return pid;
    }

    // Painted: the background colour is the window's most common colour, and
    // more than a sprinkle of pixels differ from it. (A colour may come out
    // a step off on its way through the toolkit and the X server.)
    bool Painted(Window window, int width, int height) {
        XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return false;
        std::unordered_map<unsigned long, long> histogram;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ++histogram[Rgb(image, XGetPixel(image, x, y))];
        long most = 0;
        unsigned long common = 0;
        for (const auto& entry : histogram)
            if (entry.second > most) {
                most = entry.second;
                common = entry.first;
            }
        const long total = static_cast<long>(width) * height;
        const long drawn = total - most;
        const bool painted =
            Near(common, options_.background) && drawn >= std::max(20L, total / 1000);
        if (painted && !options_.save.empty()) SaveImage(image, width, height);
        XDestroyImage(image);
        return painted;
    }

    static bool Near(unsigned long a, unsigned long b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const long difference = static_cast<long>((a >> shift) & 0xff) -
                                    static_cast<long>((b >> shift) & 0xff);
            if (difference > 2 || difference < -2) return false;
        }
        return true;
    }

    // A pixel as 0xRRGGBB.
    static unsigned long Rgb(const XImage* image, unsigned long pixel) {
        return Channel(pixel, image->red_mask) << 16 | Channel(pixel, image->green_mask) << 8 |
               Channel(pixel, image->blue_mask);
    }

    static unsigned long Channel(unsigned long pixel, unsigned long mask) {
        if (mask == 0) return 0;
        unsigned long value = pixel & mask;
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        // Scaled to eight bits for masks of other widths.
        return mask == 0xff ? value : value * 255 / mask;
    }

    void SaveImage(XImage* image, int width, int height) {
        FILE* file = std::fopen(options_.save.c_str(), "wb");
        if (!file) return;
        std::fprintf(file, "P6\n%d %d\n255\n", width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = Rgb(image, XGetPixel(image, x, y));
                const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 8),
                                              static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, file);
            }
        std::fclose(file);
    }

    Display* display_;
    const Options& options_;
    Window root_ = 0;
    Atom pidAtom_ = None;
    bool hasDamage_ = false;
    int damageEvent_ = 0;
    pid_t pid_ = 0;
    std::map<Window, Window> clientOf_;
    std::set<Window> watched_;
    double mappedMs_ = -1;
    double paintedMs_ = -1;
    Window painted_ = 0;
    int width_ = 0;
    int height_ = 0;
};

int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --background RRGGBB [--min-size WxH] [--save FILE.ppm] "
                     "[--timeout SECONDS] -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    Watch watch(display, options);
    XSync(display, False);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(options.command[0], options.command);
        std::perror(options.command[0]);
        _exit(127);
    }
    watch.Follow(pid);
    std::printf("pid %d\n", static_cast<int>(pid));
    std::fflush(stdout);

    // Events wake the watch; a slow look every 50 ms catches what they miss.
    int status = 0;
    bool ended = false;
    bool painted = false;
    bool mappedTold = false;
    const int fd = ConnectionNumber(display);
    while (!painted) {
        painted = watch.HandleEvents();
        if (!mappedTold && watch.MappedMs() >= 0) {
            std::printf("mapped %.1f\n", watch.MappedMs() - start);
            std::fflush(stdout);
            mappedTold = true;
        }
        if (painted) break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (NowMs() - start > options.timeoutSeconds * 1000) break;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 50000};
        const int ready = select(fd + 1, &read, nullptr, nullptr, &wait);
        if (ready == 0 || XPending(display) == 0) painted = watch.Check();
        if (painted) break;
    }
    if (painted) {
        const double at = watch.PaintedMs();
        if (!mappedTold) std::printf("mapped %.1f\n", watch.MappedMs() - start);
        std::printf("painted %.1f 0x%lx %dx%d\n", at - start, watch.PaintedWindow(), watch.Width(),
                    watch.Height());
    } else if (!ended) {
        std::printf("timeout\n");
    }
    std::fflush(stdout);
    XCloseDisplay(display);

    if (!ended) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return ExitCode(status);
}
