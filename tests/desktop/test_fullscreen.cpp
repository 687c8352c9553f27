// The real program filling a 1920 × 1080 screen in a private X server:
// F11 and Esc typed through the server, the --fullscreen option and the
// desktop entry's action, keys clicked where they show, and the screen
// read back against the core's picture at the screen's scale.
#include "core/layout.h"
#include "core/units.h"
#include "keysequence.h"
#include "plotfixture.h"
#include "xsession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace testing;

namespace {

// The window scaled to fill the screen's height, centred across it.
const QSize screen(1920, 1080);
const double scale = 1080.0 / 485;
const int left = static_cast<int>(std::lround((1920 - 735 * scale) / 2));

QRect onScreen(int leftTwips, int topTwips, int widthTwips, int heightTwips, QPoint origin)
{
    const auto r = units::scaledRect(units::pixelRect(leftTwips, topTwips, widthTwips, heightTwips), scale);
    return QRect(r.left, r.top, r.width, r.height).translated(origin);
}

QRect fullScreenRect(const layout::Control& control)
{
    return onScreen(control.left, control.top, control.width, control.height, {left, 0});
}

QRect plotRect()
{
    return fullScreenRect(layout::controls()[0]);
}

QPoint fullScreenKey(equation::Key key)
{
    return fullScreenRect(layout::controlOf(key)).center();
}

// The axis labels, in the plot area's pixels at a scale.
QList<QRect> axisLabels(double at)
{
    QList<QRect> rects;
    for (const auto& axis : layout::axisLabels()) {
        const auto r = units::scaledRect(units::pixelRect(axis.left, axis.top, axis.width, axis.height), at);
        rects << QRect(r.left, r.top, r.width, r.height);
    }
    return rects;
}

QImage lessonPicture(const QString& sequence, double ratio)
{
    lesson::Lesson lesson(ratio);
    for (auto key : keys(sequence))
        lesson.press(key);
    return imageOf(lesson.picture().raster());
}

// The first pixel of what the plot area shows that differs from the
// core's picture away from the axis labels, as text; empty when none does.
// What shows is also crisp: only the picture's own colours.
QString firstDifference(const QImage& shown, const QImage& picture, const QList<QRect>& labels)
{
    const QList<QRgb> colours{plot::background, plot::black, plot::positiveColor, plot::negativeColor};
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            bool covered = false;
            for (const QRect& r : labels)
                covered = covered || r.contains(x, y);
            const QRgb seen = shown.pixel(x, y) & 0xffffff, drawn = picture.pixel(x, y) & 0xffffff;
            if (covered)
                continue;
            if (!colours.contains(seen))
                return QString("(%1, %2): #%3 is no colour of the picture: blurred").arg(x).arg(y).arg(seen, 6, 16);
            if (seen != drawn)
                return QString("(%1, %2): #%3 shown, #%4 drawn")
                    .arg(x)
                    .arg(y)
                    .arg(seen, 6, 16, QChar('0'))
                    .arg(drawn, 6, 16, QChar('0'));
        }
    return {};
}

// The arguments the desktop entry's action starts the program with.
QStringList desktopActionArguments(const QString& action)
{
    QFile file(VELMORA_DESKTOP_ENTRY);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('['))
            group = line;
        else if (group == "[Desktop Action " + action + "]" && line.startsWith("Exec="))
            return line.mid(5).split(' ', Qt::SkipEmptyParts).mid(1);
    }
    return {};
}

constexpr QRgb green = 0x80ff80;

}  // namespace

class TestFullScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void f11FillsTheScreenAndEscLeavesIt();
    void startedFromTheDesktopEntrysAction();

private:
    bool start(const QStringList& arguments);
    void type(const QString& key) const
    {
        x_->run("xdotool", {"windowfocus", "--sync", x_->window()});
        x_->run("xdotool", {"key", key});
    }
    void clickFullScreen(const QString& sequence) const
    {
        for (auto key : keys(sequence))
            x_->click(fullScreenKey(key));
    }
    // What the full-screen window shows: its plot area checked against the
    // core's picture at the scale, the margins in the window's colour.
    void checkFullScreen(const QString& sequence);
    // What the window shows after leaving full screen: its plot area as
    // the core draws it at scale 1.
    void checkWindow(const QString& sequence);

    QTemporaryDir config_;
    std::unique_ptr<XSession> x_;
};

void TestFullScreen::initTestCase()
{
    QVERIFY(config_.isValid());
    x_ = std::make_unique<XSession>();
    QString why;
    QVERIFY2(x_->startServer(&why, "1920x1080x24"), qPrintable(why));
}

bool TestFullScreen::start(const QStringList& arguments)
{
    if (x_->app().state() != QProcess::NotRunning) {
        x_->close();
        if (!x_->app().waitForFinished(10000))
            return false;
    }
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", config_.path());  // never the user's settings
    QString why;
    const bool started = x_->startProgram(VELMORA_BINARY, &why, env, arguments);
    if (!started)
        qWarning("%s", qPrintable(why));
    return started;
}

void TestFullScreen::checkFullScreen(const QString& sequence)
{
    const QRect plot = plotRect();
    QCOMPARE(plot.size(), QSize(1042, 1042));
    const QImage picture = lessonPicture(sequence, scale);
    const auto showsPicture = [&](const QImage& shot) {
        return firstDifference(shot.copy(plot), picture, axisLabels(scale)).isEmpty();
    };
    const QImage shot = x_->screenshotWhen([&](const QImage& s) { return s.size() == screen && showsPicture(s); });
    QCOMPARE(shot.size(), screen);
    QCOMPARE(firstDifference(shot.copy(plot), picture, axisLabels(scale)), QString());
    for (const QPoint p : {QPoint(2, 2), QPoint(left - 3, 540), QPoint(1917, 1077), QPoint(1920 - left + 2, 300)})
        QCOMPARE(shot.pixel(p) & 0xffffff, green);
}

void TestFullScreen::checkWindow(const QString& sequence)
{
    const QRect plot(8, 8, 468, 468);
    const QImage picture = lessonPicture(sequence, 1);
    const QImage shot = x_->screenshotWhen(
        [&](const QImage& s) { return firstDifference(s.copy(plot), picture, axisLabels(1)).isEmpty(); });
    QCOMPARE(firstDifference(shot.copy(plot), picture, axisLabels(1)), QString());
}

// F11 fills the screen with the lines drawn so far; the keys answer where
// they show; Esc and F11 bring back the window as it was.
void TestFullScreen::f11FillsTheScreenAndEscLeavesIt()
{
    QVERIFY(start({}));
    const QString road = "ｙ= － ２ 分の ３ χ グラフ ｙ= ４ χ グラフ";
    x_->clickKeys(road);
    QProcessEnvironment settings;
    settings.insert("XDG_CONFIG_HOME", config_.path());  // as the program has them
    const QImage expected = expectedWindow(road, 1, settings);
    const QImage before = x_->screenshotShowing(expected);
    const QString shown = differenceSaved("before F11", before, expected);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    const QRect plot(8, 8, 468, 468), panel(496, 8, 233, 145);

    type("F11");
    QVERIFY(waitForSize(*x_, screen));
    checkFullScreen(road);
    type("Escape");
    QVERIFY(waitForSize(*x_, QSize(735, 485)));
    const QImage after = x_->screenshotWhen(
        [&](const QImage& s) { return s.copy(plot) == before.copy(plot) && s.copy(panel) == before.copy(panel); });
    QCOMPARE(after.copy(plot), before.copy(plot));
    QCOMPARE(after.copy(panel), before.copy(panel));

    type("F11");
    QVERIFY(waitForSize(*x_, screen));
    const QString more = " ｙ= ３ 分の χ グラフ ｙ= ９ 分の １ χ グラフ";
    clickFullScreen(more);
    checkFullScreen(road + more);
    type("F11");
    QVERIFY(waitForSize(*x_, QSize(735, 485)));
    checkWindow(road + more);
}

// The desktop entry's 「画面いっぱいに表示」 starts the program filling the
// screen, as --fullscreen does.
void TestFullScreen::startedFromTheDesktopEntrysAction()
{
    const QStringList arguments = desktopActionArguments("fullscreen");
    QCOMPARE(arguments, QStringList{"--fullscreen"});
    QVERIFY(start(arguments));
    QVERIFY(waitForSize(*x_, screen));
    checkFullScreen("");
    const QString road = "ｙ= － ２ 分の ３ χ グラフ";
    clickFullScreen(road);
    checkFullScreen(road);
    type("Escape");
    QVERIFY(waitForSize(*x_, QSize(735, 485)));
    checkWindow(road);
    x_->close();
    QVERIFY(x_->app().waitForFinished(10000));
    QCOMPARE(x_->app().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestFullScreen)
#include "test_fullscreen.moc"
