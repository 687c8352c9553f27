// Start-up to the first painted window, measured from outside: the
// program is started, and as soon as its window is mapped it is asked to
// close as a window manager would; the time until it has exited covers
// start-up, the first paint (Qt paints a window's first expose before it
// reads the close request queued behind it) and a clean exit.
//
//   bench_startup ROUNDS PROGRAM FLOOR   alternating rounds, medians and ratios
//   bench_startup once COMMAND...        one run (e.g. under callgrind)
#include "wmdelete.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    long maxResidentKiB = 0;
    bool ok = false;
};

Run runOnce(Display* display, std::vector<char*> argv)
{
    argv.push_back(nullptr);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);  // drop events from earlier runs

    Run run;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return run;
    }
    // Wait for the first top-level window to be mapped.
    const int fd = ConnectionNumber(display);
    Window window = 0;
    while (!window) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                window = event.xmap.window;
        }
        if (window)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s exited before showing a window\n", argv[0]);
            return run;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval timeout{0, 10000};
        select(fd + 1, &fds, nullptr, nullptr, &timeout);
    }
    sendDeleteWindow(display, window);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    run.maxResidentKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: cannot open the display\n");
        return 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "once") == 0) {
        const Run run = runOnce(display, std::vector<char*>(argv + 2, argv + argc));
        std::printf("%.1f ms, peak resident %ld KiB%s\n", run.ms, run.maxResidentKiB, run.ok ? "" : " (failed)");
        return run.ok ? 0 : 1;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_startup ROUNDS PROGRAM FLOOR | bench_startup once COMMAND...\n");
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    // One unmeasured run of each, so both start from warm caches.
    runOnce(display, {argv[2]});
    runOnce(display, {argv[3]});

    std::vector<double> program, floor, ratios, programKiB, floorKiB;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first, so drifts in the machine's load cancel.
        Run a, b;
        if (i % 2) {
            b = runOnce(display, {argv[3]});
            a = runOnce(display, {argv[2]});
        } else {
            a = runOnce(display, {argv[2]});
            b = runOnce(display, {argv[3]});
        }
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "round %d failed\n", i);
            return 1;
        }
        program.push_back(a.ms);
        floor.push_back(b.ms);
        ratios.push_back(a.ms / b.ms);
        programKiB.push_back(static_cast<double>(a.maxResidentKiB));
        floorKiB.push_back(static_cast<double>(b.maxResidentKiB));
    }
    const double ratio = median(ratios);
    const double extraMiB = (median(programKiB) - median(floorKiB)) / 1024;
    std::printf("start-up to first painted window, %d alternating rounds\n", rounds);
    std::printf("  program: median %.1f ms, peak resident %.1f MiB\n", median(program), median(programKiB) / 1024);
    std::printf("  floor:   median %.1f ms, peak resident %.1f MiB\n", median(floor), median(floorKiB) / 1024);
    std::printf("  median of per-round ratios: %.3f (target <= 1.25: %s)\n", ratio, ratio <= 1.25 ? "met" : "NOT met");
    std::printf("  peak resident above the floor: %+.1f MiB (target <= 4 MiB: %s)\n", extraMiB,
                extraMiB <= 4 ? "met" : "NOT met");
    XCloseDisplay(display);
    return 0;
}
