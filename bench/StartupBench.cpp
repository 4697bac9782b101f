// startup-benchmark: how soon the main window appears after the program starts, beside a bare Qt
// window with the same boxes (bare-window, the baseline), and how soon the map page first paints.
//
//     startup-benchmark PROGRAM BARE_WINDOW [STARTS]
//
// Run it on an X server of its own without a window manager (make bench runs it under
// xvfb-run), so that a top-level window is mapped straight onto the root window. The two
// programs start in turn, STARTS times each (7 by default) after one start of each that is not
// counted; each start is timed from just before the program is started to the X server's
// MapNotify of its window, and for PROGRAM on to the first moment the middle of the browser area
// shows the map page's own background. The program runs with settings and a cache folder of the
// benchmark's own; its tiles point at a closed port, so the page's background stays in view.
// Prints medians and the ratio; judges nothing.

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// The middle of the browser area in the window (client area 394 x 540, browser area from 153).
constexpr int PageX = 197;
constexpr int PageY = 153 + 387 / 2;
// The map page's background (#dde6ee), as a 24-bit pixel.
constexpr std::uint32_t PageBackground = 0xdde6ee;

struct TStart {
    double MappedMs = -1;
    double PaintedMs = -1;
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class TDisplay {
public:
    TDisplay() {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection)) {
            std::fprintf(stderr, "startup-benchmark: no X server (run it under xvfb-run)\n");
            std::exit(2);
        }
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);
        FProtocols = Atom("WM_PROTOCOLS");
        FDelete = Atom("WM_DELETE_WINDOW");
        xcb_flush(FConnection);
    }
    ~TDisplay() { xcb_disconnect(FConnection); }

    void DropEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection))
            std::free(event);
    }

    // The first top-level window mapped from now on, or none within the time.
    std::optional<xcb_window_t> WaitForMap(Clock::time_point deadline) {
        pollfd fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
                std::optional<xcb_window_t> mapped;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (!map->override_redirect)
                        mapped = map->window;
                }
                std::free(event);
                if (mapped)
                    return mapped;
            }
            poll(&fd, 1, 1);
        }
        return std::nullopt;
    }

    // The 24-bit colour of a pixel of the screen.
    std::uint32_t Pixel(int x, int y) {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(FConnection,
                                xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot,
                                              std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
                                nullptr);
        std::uint32_t pixel = 0;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            std::memcpy(&pixel, xcb_get_image_data(reply), 4);
        std::free(reply);
        return pixel & 0xffffff;
    }

    // Where a point of a window lies on the screen.
    bool ToScreen(xcb_window_t window, int x, int y, int& screenX, int& screenY) {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            FConnection,
            xcb_translate_coordinates(FConnection, window, FRoot, std::int16_t(x), std::int16_t(y)),
            nullptr);
        if (!reply)
            return false;
        screenX = reply->dst_x;
        screenY = reply->dst_y;
        std::free(reply);
        return true;
    }

    // Asks the window to close, as its close button would.
    void Close(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = FProtocols;
        message.data.data32[0] = FDelete;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(FConnection, false, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
    xcb_atom_t FProtocols, FDelete;
};

pid_t Spawn(const std::string& program) {
    const pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own, so that its helper processes can be ended with it.
        setpgid(0, 0);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the program to end after its window was asked to close; ends its process group if
// it does not.
void Reap(pid_t pid) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(15);
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
}

TStart Start(TDisplay& display, const std::string& program, bool waitForPage) {
    TStart start;
    display.DropEvents();
    const Clock::time_point begin = Clock::now();
    const pid_t pid = Spawn(program);
    if (pid < 0)
        return start;
    const std::optional<xcb_window_t> window = display.WaitForMap(begin + std::chrono::seconds(30));
    if (window) {
        start.MappedMs = Since(begin);
        int x = 0, y = 0;
        if (waitForPage && display.ToScreen(*window, PageX, PageY, x, y)) {
            while (Since(begin) < 30000) {
                if (display.Pixel(x, y) == PageBackground) {
                    start.PaintedMs = Since(begin);
                    break;
                }
                usleep(2000);
            }
        }
        // Let the program settle before it is asked to close.
        usleep(300000);
        display.Close(*window);
    } else {
        kill(-pid, SIGKILL);
    }
    Reap(pid);
    return start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty())
        return -1;
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup-benchmark PROGRAM BARE_WINDOW [STARTS]\n");
        return 2;
    }
    const std::string program = argv[1], bare = argv[2];
    const int starts = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;

    // Settings and folders of the benchmark's own: the user's are never touched.
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/Tolvera"));
    {
        QSettings settings(config + QStringLiteral("/Tolvera/Tolvera.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("service/baseUrl"), QStringLiteral("http://127.0.0.1:9"));
        settings.setValue(QStringLiteral("map/tileUrl"),
                          QStringLiteral("http://127.0.0.1:9/xyz/std/{z}/{x}/{y}.png"));
    }
    setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    setenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit().constData(), 1);

    TDisplay display;
    // Once each, not counted: the first start of a program reads its libraries from disk.
    Start(display, bare, false);
    Start(display, program, true);

    std::vector<double> bareMapped, mapped, painted;
    for (int i = 0; i < starts; ++i) {
        const TStart b = Start(display, bare, false);
        const TStart p = Start(display, program, true);
        std::printf("start %d: bare window mapped %.0f ms; Tolvera mapped %.0f ms, map page "
                    "painted %.0f ms\n",
                    i + 1, b.MappedMs, p.MappedMs, p.PaintedMs);
        std::fflush(stdout);
        if (b.MappedMs >= 0)
            bareMapped.push_back(b.MappedMs);
        if (p.MappedMs >= 0)
            mapped.push_back(p.MappedMs);
        if (p.PaintedMs >= 0)
            painted.push_back(p.PaintedMs);
    }
    const double bareMs = Median(bareMapped), mappedMs = Median(mapped);
    std::printf("\nStart-up, median of %d alternating starts under Xvfb:\n", starts);
    std::printf("  bare Qt window mapped:   %6.0f ms\n", bareMs);
    std::printf("  Tolvera window mapped:   %6.0f ms  (%.2f x the bare window)\n", mappedMs,
                bareMs > 0 ? mappedMs / bareMs : 0.0);
    std::printf("  map page first painted:  %6.0f ms after start  (%zu of %d starts painted)\n",
                Median(painted), painted.size(), starts);
    return 0;
}
