// A private X server with the real program in it, driven the way a pupil
// drives it: mouse clicks at the keys' centres through the X server, and
// screenshots of the window read back as images.
#pragma once

#include "core/keypad.h"
#include "keysequence.h"

#include <QImage>
#include <QProcess>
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
    // centre in the window at scale 1.
    void clickKeys(const QString& sequence) const
    {
        for (auto key : keys(sequence))
            click(keyCentre(key));
    }

    QImage screenshot() const
    {
        return QImage::fromData(runBinary("import", {"-window", window_, "png:-"}), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }

    // A screenshot taken once the window has stopped changing: the clicks
    // sent before it have been handled and painted.
    QImage settledScreenshot() const
    {
        QTest::qWait(150);
        QImage previous = screenshot();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(100);
            QImage current = screenshot();
            if (!current.isNull() && current == previous)
                return current;
            previous = current;
        }
        return previous;
    }

private:
    QProcess xvfb_;
    QProcess app_;
    QString display_;
    QString window_;
};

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
