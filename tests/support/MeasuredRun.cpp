#include "tests/support/MeasuredRun.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

MeasuredRun RunMeasured(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& prefix, std::size_t feedBytes, char pattern) {
    MeasuredRun run;
    int input[2], errors[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return run;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    std::string sanitizer = "ASAN_OPTIONS=";
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0)
            sanitizer = std::string(*e) + ":";
        else if (std::strncmp(*e, "LANG=", 5) != 0 && std::strncmp(*e, "LC_", 3) != 0 &&
                 std::strncmp(*e, "LANGUAGE=", 9) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("LANG=C.UTF-8");
    // Under AddressSanitizer (the sanitizer build), freed memory is held back in a quarantine of
    // 256 MB to catch late uses; without it the child's peak is what the program itself holds.
    // The option means nothing to a program built without the sanitizer.
    env.push_back(sanitizer + "quarantine_size_mb=0");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    const auto began = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int spawned =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(errors[1]);
    if (spawned != 0) {
        ::close(input[1]);
        ::close(errors[0]);
        return run;
    }
    // The feeder stops when the child has ended and its end of the pipe is closed: the write
    // fails with EPIPE (the test process ignores SIGPIPE, which would otherwise end it).
    std::signal(SIGPIPE, SIG_IGN);
    std::thread feeder([&] {
        if (!prefix.empty() && ::write(input[1], prefix.data(), prefix.size()) !=
                                   static_cast<ssize_t>(prefix.size())) {
            ::close(input[1]);
            return;
        }
        std::vector<char> block(1 << 16, pattern);
        while (run.BytesFed < feedBytes) {
            const std::size_t n = std::min(block.size(), feedBytes - run.BytesFed);
            const ssize_t written = ::write(input[1], block.data(), n);
            if (written <= 0)
                break;
            run.BytesFed += static_cast<std::size_t>(written);
        }
        ::close(input[1]);
    });
    char buffer[4096];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        run.Err.append(buffer, static_cast<std::size_t>(n));
    ::close(errors[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) == child) {
        run.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        run.PeakKilobytes = usage.ru_maxrss;
        run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    feeder.join();
    return run;
}

} // namespace TestSupport
