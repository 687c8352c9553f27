// A private X server with the real program in it, driven the way a pupil
// drives it: mouse clicks at the keys' centres through the X server, and
// screenshots of the window read back as images.
#pragma once

#include "core/equation.h"
#include "keysequence.h"

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

namespace testing {

// The centre of a key on the window, in pixels, from the keypad's layout:
// three columns 80 px apart from x = 496, five rows 64 px apart from y = 160,
// keys 73 x 57.
inline QPoint keyCentre(equation::Key key)
{
    // Column and row of Command1..Command15.
    static const QPoint cells[] = {{0, 3}, {1, 3}, {2, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1},
                                   {2, 1}, {0, 4}, {0, 0}, {1, 0}, {2, 0}, {1, 4}, {2, 4}};
    const QPoint cell = cells[static_cast<int>(key) - 1];
    return {496 + 80 * cell.x() + 36, 160 + 64 * cell.y() + 28};
}

// A PNG's pixels, to be compared with others pixel for pixel: RGB, without
// the colour space the file may name.
inline QImage pixelsOf(const QByteArray& png)
{
    QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    image.setColorSpace(QColorSpace());
    return image;
}

class XSession {
public:
    // Starts Xvfb on a free display (it picks one and tells us) and the
    // program in it; returns false with a reason when something failed.
    bool start(const QString& binary, QString* why, const QProcessEnvironment& extra = {},
               const QStringList& arguments = {})
    {
        return startServer(why) && startProgram(binary, why, extra, arguments);
    }

    // The two halves of start(), for a test that sets the server up (its
    // monitors, its resources) before the program opens it. The server
    // keeps such settings when the last client leaves (-noreset).
    bool startServer(QString* why, const QString& screen = "1024x768x24")
    {
        xvfb_.setProgram("Xvfb");
        xvfb_.setArguments({"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        xvfb_.start();
        if (!xvfb_.waitForStarted(5000) || !xvfb_.waitForReadyRead(10000)) {
            *why = "Xvfb did not start";
            return false;
        }
        display_ = ":" + QString::fromLatin1(xvfb_.readAllStandardOutput()).trimmed();
        return true;
    }

    // Ends the X server, as when a display is unplugged or a remote
    // session drops.
    void stopServer()
    {
        xvfb_.kill();
        xvfb_.waitForFinished(5000);
    }

    bool startProgram(const QString& binary, QString* why, const QProcessEnvironment& extra = {},
                      const QStringList& arguments = {})
    {
        auto env = environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert(extra);
        app_.setProcessEnvironment(env);
        app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app_.start(binary, arguments);
        if (!app_.waitForStarted(5000)) {
            *why = "the program did not start";
            return false;
        }
        window_ = run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "Velmora"}).split('\n').value(0);
        if (window_.isEmpty()) {
            *why = "no window appeared";
            return false;
        }
        return true;
    }

    ~XSession()
    {
        for (QProcess* process : {&app_, &xvfb_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment environment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        return env;
    }

    // Runs a tool against the display; its standard output, trimmed. The
    // tools speak the C locale, whatever the program is tested in.
    QString run(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(toolEnvironment());
        process.start(program, arguments);
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Asks the window to close as a window manager's close box does.
    void close() const { run(X11CLOSE_BINARY, {window_}); }

    QByteArray runBinary(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(toolEnvironment());
        process.start(program, arguments);
        process.waitForFinished(15000);
        return process.readAllStandardOutput();
    }

    QProcessEnvironment toolEnvironment() const
    {
        auto env = environment();
        env.insert("LC_ALL", "C");
        return env;
    }

    const QString& window() const { return window_; }
    QProcess& app() { return app_; }

    void click(QPoint at) const
    {
        run("xdotool",
            {"mousemove", "--window", window_, QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // A sequence of keys by caption ("ｙ= ２ χ グラフ"), each clicked at its
    // centre in the window at scale 1; then the pointer leaves the keys, so
    // that none shows lit.
    void clickKeys(const QString& sequence) const
    {
        for (auto key : keys(sequence))
            click(keyCentre(key));
        pointerAway();
    }

    // The pointer to the screen's bottom-right corner: off the window, or
    // (in full screen) on the window's colour beside it.
    void pointerAway() const { run("xdotool", {"mousemove", "100000", "100000"}); }

    QImage screenshot() const { return pixelsOf(runBinary("import", {"-window", window_, "png:-"})); }

    // Screenshots of the window until one shows what `reached` expects, or
    // a deadline passes: the last one. The program answers the clicks sent
    // before in its own time (a loaded machine, a sanitizer); the caller
    // checks what the screenshot shows.
    template <typename Reached> QImage screenshotWhen(Reached reached, int deadlineMs = 30000) const
    {
        QDeadlineTimer deadline(deadlineMs);
        QImage shot;
        while (true) {
            shot = screenshot();
            if ((!shot.isNull() && reached(shot)) || deadline.hasExpired())
                return shot;
            QTest::qWait(50);
        }
    }

    // Screenshots until one is the expected picture (or a deadline passes).
    QImage screenshotShowing(const QImage& expected) const
    {
        return screenshotWhen([&](const QImage& shot) { return shot == expected; });
    }

private:
    QProcess xvfb_;
    QProcess app_;
    QString display_;
    QString window_;
};

// The window as the program draws it offscreen after a sequence of keys at
// a scale, in this process's locale and fonts (and `extra` besides): what
// the real window must come to show.
inline QImage expectedWindow(const QString& sequence, double scale = 1, const QProcessEnvironment& extra = {})
{
    QStringList arguments{QString::number(scale)};
    for (auto key : keys(sequence))
        arguments << QString::number(static_cast<int>(key));
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(WINDOWPICTURE_BINARY, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return pixelsOf(process.readAllStandardOutput());
}

// Empty when the pictures are the same; else a message naming the files
// both were saved to, with their difference (pixels that differ in red),
// in the test's folder: "NAME-shown.png", "NAME-expected.png",
// "NAME-difference.png".
inline QString differenceSaved(const QString& name, const QImage& shown, const QImage& expected)
{
    if (shown == expected)
        return {};
    const QDir folder(QDir::current().filePath("failed-pictures"));
    folder.mkpath(".");
    const QString base = folder.filePath(QString(name).replace(QRegularExpression("[^A-Za-z0-9_.-]+"), "_"));
    shown.save(base + "-shown.png");
    expected.save(base + "-expected.png");
    QImage difference = expected.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    if (shown.size() == expected.size()) {
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y)) {
                    difference.setPixel(x, y, qRgb(255, 0, 0));
                    ++count;
                }
        difference.save(base + "-difference.png");
    }
    return QString("%1: the window shows %2 x %3 pixels, %4 x %5 expected, %6 differ; see %7-{shown,expected,"
                   "difference}.png")
        .arg(name)
        .arg(shown.width())
        .arg(shown.height())
        .arg(expected.width())
        .arg(expected.height())
        .arg(shown.size() == expected.size() ? QString::number(count) : QString("all"))
        .arg(base);
}

// The window's size as the X server has it.
inline QSize windowSize(const XSession& x)
{
    QSize size;
    for (const QString& line : x.run("xdotool", {"getwindowgeometry", "--shell", x.window()}).split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

// Waits until the X server has the window at a size: the program's answer
// to a change of screen or of view.
inline bool waitForSize(const XSession& x, QSize size)
{
    return QTest::qWaitFor([&] { return windowSize(x) == size; }, 10000);
}

}  // namespace testing
