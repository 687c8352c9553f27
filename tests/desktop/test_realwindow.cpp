// The real program in a real X server: keys clicked through the server,
// the screen read back, checked against what a pupil should see.
#include "ink.h"
#include "keysequence.h"
#include "windowpixels.h"
#include "xsession.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace testing;

namespace {

// Where things are on the window, in pixels.
const QRect plotRect(8, 8, 468, 468);
const QRect panelRect(496, 8, 233, 145);

// The equation cells, from the top of the stack down.
const struct {
    const char* name;
    QRect geometry;
} cellsTopDown[] = {
    {"Label4", QRect(632, 96, 41, 49)}, {"Label6", QRect(672, 57, 33, 49)}, {"Label5", QRect(632, 32, 41, 49)},
    {"Label3", QRect(632, 64, 41, 49)}, {"Label2", QRect(600, 64, 33, 49)}, {"Label1", QRect(512, 64, 89, 49)},
};

bool inCLocale()
{
    const QString locale = qEnvironmentVariable("LC_ALL", qEnvironmentVariable("LANG"));
    return locale.isEmpty() || locale == "C" || locale == "POSIX" || locale.startsWith("C.");
}

constexpr QRgb black = 0x000000, yellow = 0xffff80, orange = 0xff8000, green = 0x80ff80, red = 0xff0000,
               blue = 0x0000ff;

}  // namespace

class TestRealWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void titleClientAreaAndIcon();
    void fixedSizeWithoutMinimiseOrMaximise();
    void startUpShowsGridAndEmptyPanel();
    void roadOfOneEquation();
    void sameWindowAsInTheCLocale();
    void coveringAndUncoveringKeepsThePicture();
    void clearBringsBackTheStartUpPicture();
    void closingEndsTheProgram();

private:
    // Clicks the keys and waits until the window shows what the program
    // draws offscreen after every key pressed so far.
    QString clickUntilShown(const QString& sequence, QImage* shot);

    std::unique_ptr<XSession> x_;
    QString pressed_;  // every key clicked so far
    QImage startUp_;
    QImage road_;  // after the road of one equation
};

QString TestRealWindow::clickUntilShown(const QString& sequence, QImage* shot)
{
    x_->clickKeys(sequence);
    pressed_ += " " + sequence;
    const QImage expected = expectedWindow(pressed_);
    *shot = x_->screenshotShowing(expected);
    return differenceSaved(QTest::currentTestFunction(), *shot, expected);
}

void TestRealWindow::initTestCase()
{
    x_ = std::make_unique<XSession>();
    QString why;
    QVERIFY2(x_->start(VELMORA_BINARY, &why), qPrintable(why));
    const QString shown = clickUntilShown("", &startUp_);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestRealWindow::titleClientAreaAndIcon()
{
    QCOMPARE(x_->run("xdotool", {"getwindowname", x_->window()}), QString("「Velmora」　（Quindel）"));
    const QString geometry = x_->run("xdotool", {"getwindowgeometry", "--shell", x_->window()});
    QVERIFY2(geometry.contains("WIDTH=735") && geometry.contains("HEIGHT=485"), qPrintable(geometry));
    QCOMPARE(startUp_.size(), QSize(735, 485));
    // The window carries the program's 32 x 32 icon.
    QVERIFY(x_->run("xprop", {"-id", x_->window(), "_NET_WM_ICON"}).contains("Icon (32 x 32)"));
}

// What a window manager reads: the size hints pin the size, and the Motif
// hints offer a close box but no minimise or maximise box.
void TestRealWindow::fixedSizeWithoutMinimiseOrMaximise()
{
    const QString sizeHints = x_->run("xprop", {"-id", x_->window(), "WM_NORMAL_HINTS"});
    QVERIFY2(sizeHints.contains("minimum size: 735 by 485") && sizeHints.contains("maximum size: 735 by 485"),
             qPrintable(sizeHints));

    const QString motif = x_->run("xprop", {"-id", x_->window(), "_MOTIF_WM_HINTS"});
    const QStringList fields = motif.section('=', 1).split(',', Qt::SkipEmptyParts);
    QVERIFY2(fields.size() >= 3, qPrintable(motif));
    bool ok = false;
    const uint functions = fields[1].trimmed().toUInt(&ok, 16);
    QVERIFY(ok);
    const uint decorations = fields[2].trimmed().toUInt(&ok, 16);
    QVERIFY(ok);
    enum : uint { functionAll = 0x1, functionMinimise = 0x8, functionMaximise = 0x10, functionClose = 0x20 };
    enum : uint { decorationAll = 0x1, decorationMinimise = 0x20, decorationMaximise = 0x40 };
    QVERIFY2(!(functions & (functionAll | functionMinimise | functionMaximise)), qPrintable(motif));
    QVERIFY2(functions & functionClose, qPrintable(motif));
    QVERIFY2(!(decorations & (decorationAll | decorationMinimise | decorationMaximise)), qPrintable(motif));
}

void TestRealWindow::startUpShowsGridAndEmptyPanel()
{
    const QImage& shot = startUp_;
    QCOMPARE(rgbAt(shot, {2, 2}), green);
    // The y axis: five black columns, yellow beside them, inside a grid cell.
    const QPoint axis = onGraph(0, 9.5);
    for (int dx = -2; dx <= 2; ++dx)
        QCOMPARE(rgbAt(shot, axis + QPoint(dx, 0)), black);
    QCOMPARE(rgbAt(shot, axis + QPoint(-3, 0)), yellow);
    QCOMPARE(rgbAt(shot, axis + QPoint(3, 0)), yellow);
    // A thin line: one black column.
    const QPoint thin = onGraph(-9, 0.5);
    QCOMPARE(rgbAt(shot, thin), black);
    QCOMPARE(rgbAt(shot, thin + QPoint(-1, 0)), yellow);
    QCOMPARE(rgbAt(shot, thin + QPoint(1, 0)), yellow);
    QCOMPARE(rgbAt(shot, onGraph(-4.5, 6.5)), yellow);
    // The axis labels are drawn over the grid.
    QVERIFY(hasInk(shot, QRect(plotRect.topLeft() + QPoint(212, 2), QSize(17, 19))));
    // The panel is orange and empty: no equation cell shows.
    QVERIFY(!hasInk(shot, panelRect));
    QCOMPARE(rgbAt(shot, panelRect.center()), orange);
}

void TestRealWindow::roadOfOneEquation()
{
    QImage shot;
    const QString shown = clickUntilShown("ｙ= － ２ 分の ３ χ グラフ", &shot);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // " ｙ = " with its "=", "-", 3 over the bar over 2, and "χ", as a
    // pupil reads them.
    QCOMPARE(inkRuns(shot, QRect(512, 64, 88, 49), Qt::Horizontal).size(), 2);  // ｙ and =
    QCOMPARE(inkRuns(shot, QRect(600, 64, 32, 49), Qt::Horizontal).size(), 1);  // -
    QCOMPARE(inkRuns(shot, QRect(673, 57, 32, 49), Qt::Horizontal).size(), 1);  // χ
    const auto fraction = inkRuns(shot, QRect(634, 32, 37, 113), Qt::Vertical);
    QCOMPARE(fraction.size(), 3);
    QVERIFY(fraction[0].first >= 32 && fraction[0].second <= 80);   // the numerator in its cell
    QVERIFY(fraction[1].first >= 81 && fraction[1].second <= 95);   // the bar, between the two
    QVERIFY(fraction[2].first >= 96 && fraction[2].second <= 144);  // the denominator in its cell
    // No text cut off: no ink on a cell's edges where they show.
    QList<QRect> above;
    for (const auto& cell : cellsTopDown) {
        QVERIFY2(inkOnEdges(shot, cell.geometry, above) == 0, cell.name);
        above << cell.geometry;
    }

    // y = -1.5x in red, from the top edge to the bottom edge; nothing else.
    for (double x : {-6.0, -5.0, -3.0, -1.0, 1.0, 3.0, 5.0, 6.0})
        QCOMPARE(rgbAt(shot, onGraph(x, -1.5 * x)), red);
    QCOMPARE(rgbAt(shot, onGraph(-8.5, 0.5)), yellow);
    QCOMPARE(rgbAt(shot, onGraph(5.5, 8.5)), yellow);
    QCOMPARE(rgbAt(shot, onGraph(-5.5, -8.5)), yellow);
    road_ = shot;
}

// The program in this locale shows, pixel for pixel, what it shows in the
// C locale with the same fonts.
void TestRealWindow::sameWindowAsInTheCLocale()
{
    if (inCLocale())
        QSKIP("this is the C locale");
    QVERIFY(!road_.isNull());
    QProcessEnvironment c;
    for (const char* name : {"LANG", "LC_ALL"})
        c.insert(name, "C.UTF-8");
    XSession inC;
    QString why;
    QVERIFY2(inC.start(VELMORA_BINARY, &why, c), qPrintable(why));
    inC.clickKeys("ｙ= － ２ 分の ３ χ グラフ");
    const QString same = differenceSaved("sameWindowAsInTheCLocale", inC.screenshotShowing(road_), road_);
    QVERIFY2(same.isEmpty(), qPrintable(same));
}

void TestRealWindow::coveringAndUncoveringKeepsThePicture()
{
    QImage before;
    const QString shown = clickUntilShown("ｙ= ４ χ グラフ", &before);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(rgbAt(before, onGraph(2, 8)), blue);
    auto unchanged = [&](const char* after) {
        const QString same = differenceSaved(QString("covering-") + after, x_->screenshotShowing(before), before);
        QVERIFY2(same.isEmpty(), qPrintable(same));
    };

    // Hidden and shown again.
    x_->run("xdotool", {"windowunmap", "--sync", x_->window()});
    x_->run("xdotool", {"windowmap", "--sync", x_->window()});
    unchanged("hidden and shown again");

    // Covered by another window, then uncovered.
    QProcess cover;
    cover.setProcessEnvironment(x_->environment());
    cover.start("xmessage", {"-geometry", "600x400+0+0", "covering the window"});
    QVERIFY(cover.waitForStarted(5000));
    x_->run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "xmessage"});
    const auto covered = [&](const QImage& shot) { return shot.copy(plotRect) != before.copy(plotRect); };
    QVERIFY2(covered(x_->screenshotWhen(covered)), "the cover did not show");
    cover.kill();
    cover.waitForFinished(5000);
    unchanged("covered and uncovered");

    // Moved across the screen.
    x_->run("xdotool", {"windowmove", "--sync", x_->window(), "200", "150"});
    unchanged("moved");
}

void TestRealWindow::clearBringsBackTheStartUpPicture()
{
    QImage shot;
    const QString shown = clickUntilShown("消す", &shot);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(shot.copy(plotRect), startUp_.copy(plotRect));
    QCOMPARE(shot.copy(panelRect), startUp_.copy(panelRect));
}

void TestRealWindow::closingEndsTheProgram()
{
    x_->close();
    QVERIFY(x_->app().waitForFinished(10000));
    QCOMPARE(x_->app().exitStatus(), QProcess::NormalExit);
    QCOMPARE(x_->app().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestRealWindow)
#include "test_realwindow.moc"
