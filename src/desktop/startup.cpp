#include "startup.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include <xcb/xcb.h>
// Last: Xlib's macros (Bool, Status, None...) would clash with Qt's names.
#include <X11/Xlib.h>

namespace desktop {

namespace {

struct Opening {
    bool open = false;  // the window is shown
    QStringList held;   // Qt's messages until then
    QtMessageHandler previous = nullptr;
    QString display;          // the X display asked for: -display, else $DISPLAY
    char lostLine[300] = {};  // what the crash guard prints, formatted beforehand
};

Opening& opening()
{
    static Opening state;
    return state;
}

QString quoted(const QString& text)
{
    return '"' + text + '"';
}

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "velmora: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::_Exit(1);
}

QString lostDisplay()
{
    const QString& display = opening().display;
    return display.isEmpty() ? QStringLiteral("lost the display") : "lost the display " + quoted(display);
}

// Qt's messages from trying each platform plugin in turn, and its final
// fatal one, as one line naming what failed: the display that would not
// open, the platform plugin that does not exist. Qt's own summary ends in
// advice to reinstall the program, which never helps here.
QString whatFailed(const QStringList& messages, const QString& fatal)
{
    static const QRegularExpression x11("could not connect to display ?(.*)$");
    static const QRegularExpression wayland("Failed to create wl_display \\((.*)\\)");
    static const QRegularExpression unknown("Could not find the Qt platform plugin \"([^\"]*)\"");
    static const QRegularExpression unusable("Could not load the Qt platform plugin \"([^\"]*)\"");
    static const QRegularExpression available("Available platform plugins are: ([^\\n]*?)\\.?\\s*$");

    QStringList reasons;
    QString unexplained;  // the last message no rule understood
    bool explained = false;
    for (const QString& message : messages) {
        if (const auto m = x11.match(message); m.hasMatch()) {
            const QString name = m.captured(1).trimmed();
            reasons << (name.isEmpty() ? QStringLiteral("cannot open a display: DISPLAY is not set")
                                       : "cannot open the display " + quoted(name));
            explained = true;
        } else if (const auto m = wayland.match(message); m.hasMatch()) {
            const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0");
            reasons << "cannot open the Wayland display " + quoted(name) + ": " + m.captured(1);
            explained = true;
        } else if (const auto m = unknown.match(message); m.hasMatch()) {
            const QString plugins = available.match(fatal).captured(1);
            reasons << "there is no platform plugin " + quoted(m.captured(1)) +
                           (plugins.isEmpty() ? QString() : " (there are: " + plugins + ")");
            explained = true;
        } else if (const auto m = unusable.match(message); m.hasMatch()) {
            const QString plugin = m.captured(1);
            if (!explained)
                reasons << (plugin == "xcb" ? "cannot open the display " + quoted(opening().display)
                                            : "cannot start the platform plugin " + quoted(plugin)) +
                               (unexplained.isEmpty() ? QString() : ": " + unexplained);
            explained = false;
            unexplained.clear();
        } else {
            unexplained = message.section('\n', 0, 0);
        }
    }
    if (reasons.isEmpty())
        reasons << (unexplained.isEmpty() ? fatal.section('\n', 0, 0) : unexplained);
    return reasons.join("; ");
}

// The connection to the X server has broken: whatever Qt says now is about
// that, and Qt will end the program soon after saying it.
bool displayWentAway()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection());
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Opening& state = opening();
    // Qt prints this and ends the program (or Xlib prints three more lines
    // and does) when the X server goes away under it.
    if (message.startsWith(QLatin1String("The X11 connection broke")) || (state.open && displayWentAway()))
        fail(lostDisplay());
    if (state.open) {
        state.previous(type, context, message);
        return;
    }
    if (type == QtFatalMsg) {
        QStringList messages;
        for (const QString& held : state.held)
            messages << held.section('\t', 1);
        fail(whatFailed(messages, message));
    }
    // Kept with its formatted form, for printing once the window shows.
    state.held << qFormatLogMessage(type, context, message) + '\t' + message;
}

// Xlib's own handler for a connection that broke prints three lines; Qt
// puts its own in place once it has opened the display.
int lostConnection(Display*)
{
    fail(lostDisplay());
}

// While the program opens its display, a display going away can crash Qt's
// screen setup; one line and status 1 instead of a core dump.
void crashWhileOpening(int)
{
    const char* line = opening().lostLine;
    [[maybe_unused]] const auto written = write(STDERR_FILENO, line, std::strlen(line));
    _exit(1);
}

constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The handlers in place before the guard (the defaults, or a sanitizer's).
struct sigaction before[std::size(crashSignals)];

void guardCrashes()
{
    for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = crashWhileOpening;
        sigemptyset(&action.sa_mask);
        sigaction(crashSignals[i], &action, &before[i]);
    }
}

void unguardCrashes()
{
    for (std::size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], &before[i], nullptr);
}

// The display Qt will open: the one named by -display, else $DISPLAY.
QString displayAskedFor(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return qEnvironmentVariable("DISPLAY");
}

}  // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv)
{
    Opening& state = opening();
    state.display = displayAskedFor(argc, argv);
    std::snprintf(state.lostLine, sizeof state.lostLine, "velmora: %s while opening it\n", qPrintable(lostDisplay()));
    state.previous = qInstallMessageHandler(handleMessage);
    guardCrashes();
    XSetIOErrorHandler(lostConnection);

    auto app = std::make_unique<QApplication>(argc, argv);
    XSetIOErrorHandler(lostConnection);
    // The layout is fixed and the captions are formulas: left to right on
    // every desktop, one set right to left (-reverse) included.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    return app;
}

void opened()
{
    Opening& state = opening();
    unguardCrashes();
    state.open = true;
    for (const QString& held : state.held)
        std::fprintf(stderr, "%s\n", qPrintable(held.section('\t', 0, 0)));
    state.held.clear();
}

}  // namespace desktop
