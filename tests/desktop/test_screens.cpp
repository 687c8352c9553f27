// The real program on a classroom's screens and desktop settings: a laptop
// and a projector at different scales, the projector unplugged, fonts at
// another DPI, a right-to-left desktop, a scaled desktop. Each in a private
// X server (Xvfb), driven with xdotool and read back from screenshots.
#include "keysequence.h"
#include "windowpixels.h"
#include "xsession.h"

#include <QTemporaryFile>
#include <QTest>

#include <cmath>
#include <memory>

using namespace testing;

namespace {

constexpr QRgb black = 0x000000, yellow = 0xffff80, green = 0x80ff80, blue = 0x0000ff, red = 0xff0000;
const QString road = "ｙ= － ２ 分の ３ χ グラフ";

void click(const XSession& x, const QString& sequence, double scale = 1)
{
    for (auto key : keys(sequence))
        x.click(keyCentre(key) * scale);
    x.pointerAway();
}

// The sizes the window tells the window manager it must have.
QString sizeHints(const XSession& x)
{
    return x.run("xprop", {"-id", x.window(), "WM_NORMAL_HINTS"});
}

bool pinnedTo(const XSession& x, QSize size)
{
    const QString hints = sizeHints(x);
    const QString pinned = QString("%1 by %2").arg(size.width()).arg(size.height());
    return hints.contains("minimum size: " + pinned) && hints.contains("maximum size: " + pinned);
}

// The pixels of two pictures of one size that differ by more than a
// quarter of the range in a colour: what one sees, not how a glyph's edge
// is shaded.
int pixelsApart(const QImage& a, const QImage& b)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            apart += std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                     std::abs(qBlue(p) - qBlue(q)) > 64;
        }
    return apart;
}

// Runs of one colour along a line of pixels, as (colour, length).
QList<QPair<QRgb, int>> runs(const QImage& shot, QPoint from, QPoint step)
{
    QList<QPair<QRgb, int>> result;
    for (QPoint p = from; shot.rect().contains(p); p += step) {
        const QRgb colour = rgbAt(shot, p);
        if (!result.isEmpty() && result.last().first == colour)
            ++result.last().second;
        else
            result.append({colour, 1});
    }
    return result;
}

}  // namespace

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameWindowWhateverTheDesktopSettings_data();
    void sameWindowWhateverTheDesktopSettings();
    void edgeLinesAsWideAsTheUnitLines_data();
    void edgeLinesAsWideAsTheUnitLines();
    void laptopAndProjectorAtDifferentScales();

private:
    QImage roadAt(double scale);

    QImage road_;       // the road of one equation at scale 1
    QImage roadTwice_;  // the same at scale 2
};

// The real window on a desktop scaled by `scale`, after the road: what the
// program draws offscreen at that scale, or a null image (and a warning
// naming the pictures) when it does not come to show it.
QImage TestScreens::roadAt(double scale)
{
    XSession x;
    QString why;
    QProcessEnvironment env;
    env.insert("QT_SCALE_FACTOR", QString::number(scale));
    if (!x.startServer(&why, "1600x1200x24") || !x.startProgram(VELMORA_BINARY, &why, env)) {
        qWarning("%s", qPrintable(why));
        return {};
    }
    click(x, road, scale);
    const QImage expected = expectedWindow(road, scale);
    const QImage shot = x.screenshotShowing(expected);
    if (const QString shown = differenceSaved(QString("road at scale %1").arg(scale), shot, expected);
        !shown.isEmpty()) {
        qWarning("%s", qPrintable(shown));
        return {};
    }
    return shot;
}

void TestScreens::initTestCase()
{
    road_ = roadAt(1);
    QCOMPARE(road_.size(), QSize(735, 485));
    roadTwice_ = roadAt(2);
    QCOMPARE(roadTwice_.size(), QSize(1470, 970));
}

// Text keeps its place, and the window its look, whatever the font DPI the
// desktop sets and however Qt rounds or ignores it, and on a desktop set
// right to left: the keys are laid out as they are, "ｙ=" still reads "ｙ=".
void TestScreens::sameWindowWhateverTheDesktopSettings_data()
{
    QTest::addColumn<QString>("resources");  // X resources, as xrdb takes them
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("Xft.dpi 144, scale rounded down")
        << "Xft.dpi: 144" << QStringList{"QT_SCALE_FACTOR_ROUNDING_POLICY=Floor"} << QStringList{};
    QTest::newRow("Xft.dpi 192, high-DPI scaling off")
        << "Xft.dpi: 192" << QStringList{"QT_ENABLE_HIGHDPI_SCALING=0"} << QStringList{};
    QTest::newRow("-reverse") << "" << QStringList{} << QStringList{"-reverse"};
}

void TestScreens::sameWindowWhateverTheDesktopSettings()
{
    QFETCH(QString, resources);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    XSession x;
    QString why;
    QVERIFY2(x.startServer(&why), qPrintable(why));
    if (!resources.isEmpty()) {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(resources.toUtf8() + '\n');
        file.close();
        x.run("xrdb", {"-merge", file.fileName()});
        QVERIFY(x.run("xrdb", {"-query"}).contains(resources.section(':', 0, 0)));
    }
    QProcessEnvironment env;
    for (const QString& variable : environment)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QVERIFY2(x.startProgram(VELMORA_BINARY, &why, env, arguments), qPrintable(why));
    click(x, road);
    const QString same = differenceSaved(QTest::currentDataTag(), x.screenshotShowing(road_), road_);
    QVERIFY2(same.isEmpty(), qPrintable(same));
}

// The plot's edge lines are as wide as the other unit lines at every
// scale, with nothing of the plot's yellow outside them.
void TestScreens::edgeLinesAsWideAsTheUnitLines_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

void TestScreens::edgeLinesAsWideAsTheUnitLines()
{
    QFETCH(double, scale);
    const QImage shot = scale == 2 ? roadTwice_ : roadAt(scale);
    QVERIFY(!shot.isNull());
    // Across the middle of the top-left grid square, and down the middle of
    // the bottom-right one (the red line of the road lies elsewhere).
    const struct {
        const char* along;
        QPoint from, step;
    } lines[] = {
        {"across", QPoint(0, onGraph(-9.5, 9.5, scale).y()), QPoint(1, 0)},
        {"down", QPoint(onGraph(9.5, -9.5, scale).x(), 0), QPoint(0, 1)},
    };
    for (const auto& line : lines) {
        auto r = runs(shot, line.from, line.step);
        // Window green, then the plot: edge line, yellow, unit line, ...,
        // edge line; then window green again (and the keys, across).
        QVERIFY2(r.size() > 6 && r[0].first == green && r[1].first == black && r[2].first == yellow &&
                     r[3].first == black,
                 line.along);
        const int unitLine = r[3].second;
        QCOMPARE(r[1].second, unitLine);  // the first edge line
        int last = 1;
        while (last + 1 < r.size() && r[last + 1].first != green)
            ++last;
        QVERIFY2(r[last].first == black, qPrintable(QString("%1: the plot ends in colour %2, not in its edge line")
                                                        .arg(line.along)
                                                        .arg(r[last].first, 6, 16, QChar('0'))));
        QCOMPARE(r[last].second, unitLine);  // the last edge line
    }
}

// Dragged from the laptop onto a projector at twice the scale, the window
// shows the whole of itself at that scale, its lines kept, and its keys
// answer; dragged back, it is the laptop's window again; when the
// projector is unplugged under it, it comes back to the laptop's scale and
// answers there.
void TestScreens::laptopAndProjectorAtDifferentScales()
{
    XSession x;
    QString why;
    QVERIFY2(x.startServer(&why, "2880x1200x24"), qPrintable(why));
    // Two monitors side by side on one screen at 96 dpi: the laptop's
    // 1280 x 1200, the projector's 1600 x 1200.
    x.run("xrandr", {"--setmonitor", "LEFT", "1280/339x1200/318+0+0", "screen"});
    x.run("xrandr", {"--setmonitor", "RIGHT", "1600/423x1200/318+1280+0", "none"});
    QVERIFY(x.run("xrandr", {"--listmonitors"}).startsWith("Monitors: 2"));
    QProcessEnvironment env;
    env.insert("QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=2");
    QVERIFY2(x.startProgram(VELMORA_BINARY, &why, env), qPrintable(why));
    click(x, road);
    QImage shot = x.screenshotWhen([](const QImage& s) { return rgbAt(s, onGraph(1.5, -2.25)) == red; });
    QCOMPARE(shot.size(), QSize(735, 485));
    QCOMPARE(rgbAt(shot, onGraph(1.5, -2.25)), red);

    // Onto the projector: what a window opened there shows. (Glyphs drawn
    // first at one scale and then at another may differ from those drawn
    // at the second scale only in the shading of their edges.)
    x.run("xdotool", {"windowmove", "--sync", x.window(), "1290", "10"});
    QVERIFY2(
        waitForSize(x, {1470, 970}),
        qPrintable(
            QString("the window is %1 x %2 on the projector").arg(windowSize(x).width()).arg(windowSize(x).height())));
    QVERIFY2(pinnedTo(x, {1470, 970}), qPrintable(sizeHints(x)));
    x.pointerAway();
    shot = x.screenshotWhen(
        [&](const QImage& s) { return s.size() == roadTwice_.size() && pixelsApart(s, roadTwice_) == 0; });
    QCOMPARE(shot.size(), roadTwice_.size());
    QCOMPARE(pixelsApart(shot, roadTwice_), 0);
    // Its keys answer where they show.
    click(x, "ｙ= ３ χ グラフ", 2);
    const auto bothLines = [](double scale) {
        return [scale](const QImage& s) {
            return rgbAt(s, onGraph(1.5, 4.5, scale)) == blue && rgbAt(s, onGraph(1.5, -2.25, scale)) == red;
        };
    };
    shot = x.screenshotWhen(bothLines(2));
    QCOMPARE(rgbAt(shot, onGraph(1.5, 4.5, 2)), blue);
    QCOMPARE(rgbAt(shot, onGraph(1.5, -2.25, 2)), red);  // the first line, kept

    // Back onto the laptop.
    x.run("xdotool", {"windowmove", "--sync", x.window(), "100", "100"});
    QVERIFY(waitForSize(x, {735, 485}));
    QVERIFY2(pinnedTo(x, {735, 485}), qPrintable(sizeHints(x)));
    shot = x.screenshotWhen(bothLines(1));
    QCOMPARE(rgbAt(shot, onGraph(1.5, 4.5)), blue);
    QCOMPARE(rgbAt(shot, onGraph(1.5, -2.25)), red);

    // Onto the projector, and the projector unplugged.
    x.run("xdotool", {"windowmove", "--sync", x.window(), "1290", "10"});
    QVERIFY(waitForSize(x, {1470, 970}));
    x.run("xrandr", {"--delmonitor", "RIGHT"});
    QVERIFY(waitForSize(x, {735, 485}));
    QVERIFY2(pinnedTo(x, {735, 485}), qPrintable(sizeHints(x)));
    shot = x.screenshotWhen(bothLines(1));
    QCOMPARE(rgbAt(shot, onGraph(1.5, 4.5)), blue);
    QCOMPARE(rgbAt(shot, onGraph(1.5, -2.25)), red);
    click(x, "消す ｙ= ５ χ グラフ");
    shot = x.screenshotWhen(
        [](const QImage& s) { return rgbAt(s, onGraph(1.1, 5.5)) == blue && rgbAt(s, onGraph(1.5, 4.5)) == yellow; });
    QCOMPARE(rgbAt(shot, onGraph(1.1, 5.5)), blue);
    QCOMPARE(rgbAt(shot, onGraph(1.5, 4.5)), yellow);  // erased by 消す
    QCOMPARE(rgbAt(shot, onGraph(1.5, -2.25)), yellow);
}

QTEST_GUILESS_MAIN(TestScreens)
#include "test_screens.moc"
