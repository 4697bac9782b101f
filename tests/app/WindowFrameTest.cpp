// The main window's placement under a real window manager: the window manager frames the window
// after it is shown, and the frame (title bar and borders), not only the client area, is centred
// on the screen.
//
// The test starts its own X server (Xvfb) with openbox before Qt connects to it, and skips,
// saying why, when either is missing.

#include "tests/app/FormFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using TolveraUnit::TForm1;

namespace {

bool OnPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

pid_t Spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        return 0;
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// An X server of its own with openbox managing it; stopped with the test program.
class TDesktop {
public:
    // Why there is no desktop; empty when there is one.
    std::string Missing;

    TDesktop() {
        for (const char* program : {"Xvfb", "openbox", "xprop"})
            if (!OnPath(program)) {
                Missing = std::string(program) + " is not installed (scripts/install-deps.sh)";
                return;
            }
        const std::optional<int> display = StartServer();
        if (!display) {
            Missing = "Xvfb did not start";
            return;
        }
        FDisplay = ":" + std::to_string(*display);
        setenv("DISPLAY", FDisplay.c_str(), 1);
        FWindowManager = Spawn({"openbox", "--sm-disable"});
        if (!FWindowManager || !WaitForWindowManager())
            Missing = "openbox did not take over the screen";
    }
    ~TDesktop() {
        Stop(FWindowManager);
        Stop(FServer);
    }

private:
    // Xvfb picks a free display itself and writes its number to the descriptor it is given.
    std::optional<int> StartServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return std::nullopt;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        FServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                         "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                        &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string text;
        pollfd readable{fds[0], POLLIN, 0};
        char buffer[16];
        while (FServer && text.find('\n') == std::string::npos && poll(&readable, 1, 30000) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (text.empty())
            return std::nullopt;
        return std::atoi(text.c_str());
    }

    // A window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool WaitForWindowManager() {
        const std::string query = "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (FILE* out = popen(query.c_str(), "r")) {
                char line[256] = {};
                const bool got = std::fgets(line, sizeof line, out) != nullptr;
                pclose(out);
                if (got && std::string(line).find("window id") != std::string::npos)
                    return true;
            }
            usleep(100 * 1000);
        }
        return false;
    }

    std::string FDisplay;
    pid_t FServer = 0;
    pid_t FWindowManager = 0;
};

TDesktop* Desktop = nullptr;

TEST(WindowFrame, TheFramedWindowIsCentredOnTheScreen) {
    if (!Desktop->Missing.empty())
        GTEST_SKIP() << "no window manager to frame the window: " << Desktop->Missing;
    TForm1& f = TestForm::Start();
    QWidget* window = f.Widget();
    f.Show();
    const QRect area = window->screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1280, 1024));
    // The window manager frames the window some time after it is shown.
    const bool framed = QTest::qWaitFor(
        [&] { return window->frameGeometry().height() > window->geometry().height(); }, 20000);
    ASSERT_TRUE(framed) << "openbox never put a frame around the window";
    auto centred = [&] {
        const QRect frame = window->frameGeometry();
        return std::abs(frame.left() - (area.width() - frame.width()) / 2) <= 1 &&
               std::abs(frame.top() - (area.height() - frame.height()) / 2) <= 1;
    };
    (void)QTest::qWaitFor(centred, 10000);
    const QRect frame = window->frameGeometry();
    EXPECT_NEAR(frame.left(), area.x() + (area.width() - frame.width()) / 2, 1);
    EXPECT_NEAR(frame.top(), area.y() + (area.height() - frame.height()) / 2, 1);
    // The client area keeps its designed size inside the frame.
    EXPECT_EQ(window->geometry().size(), QSize(394, 540));
    EXPECT_TRUE(frame.contains(window->geometry()));
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The desktop comes first: Qt connects to the display it names.
    TDesktop desktop;
    Desktop = &desktop;
    if (!desktop.Missing.empty()) {
        std::fprintf(stderr, "\n*** WindowFrame test skipped: %s ***\n\n", desktop.Missing.c_str());
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
