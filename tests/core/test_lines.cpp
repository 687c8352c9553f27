// The lines of a lesson: taking the last one back and drawing it again, and
// the points on each line where both coordinates are whole numbers.
#include "announcements.h"
#include "core/speech.h"
#include "plotfixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <numeric>

using namespace testing;
using graph::LatticePoint;

namespace {

// Every equation the keypad can finish: y = ±χ, y = ±d χ, y = ±(p/q) χ and
// y = ±(q 分の) χ with its numerator never keyed (read as 0), as keys and
// as the fraction it means.
struct Equation {
    QString keys;
    int p, q;
};

std::vector<Equation> everyEquation()
{
    std::vector<Equation> all;
    for (const QString sign : {"", "－ "}) {
        const int s = sign.isEmpty() ? 1 : -1;
        all.push_back({"ｙ= " + sign + "χ", s, 1});
        // A coefficient or denominator is 2 to 9; a numerator 1 to 9.
        for (int q = 2; q <= 9; ++q) {
            all.push_back({"ｙ= " + sign + digitCaptions[q - 1] + " χ", s * q, 1});
            all.push_back({"ｙ= " + sign + digitCaptions[q - 1] + " 分の χ", 0, q});
            for (int p = 1; p <= 9; ++p)
                all.push_back(
                    {"ｙ= " + sign + digitCaptions[q - 1] + " 分の " + digitCaptions[p - 1] + " χ", s * p, q});
        }
    }
    return all;
}

// The slope the keypad reads from the keys.
double slopeOf(const QString& keys)
{
    PlotFixture fixture;
    fixture.feed(keys);
    return *graph::slope(fixture.lesson.keypad());
}

QString listed(const std::vector<LatticePoint>& points)
{
    QStringList shown;
    for (const LatticePoint p : points)
        shown << QString("(%1, %2)").arg(p.x).arg(p.y);
    return shown.join(' ');
}

bool samePixels(const plot::Raster& a, const plot::Raster& b)
{
    return a.side() == b.side() && std::memcmp(a.data(), b.data(), a.bytes()) == 0;
}

QString labelsOf(const lesson::Lesson& lesson)
{
    QStringList texts;
    for (const lesson::LineLabel& label : lesson.labels())
        texts << QString::fromStdString(label.text);
    return texts.join(", ");
}

// Where the one-pixel grid lines through a lattice point cross: the centre
// of its dot, in device pixels.
QPointF crossingOf(const plot::Raster& raster, LatticePoint p)
{
    const auto centre = [&](float units) {
        const plot::Span span = plot::spanAt(units, 1, raster.ratio());
        return span.first + span.width / 2.0;
    };
    return {centre(static_cast<float>(10 + p.x)), centre(static_cast<float>(10 - p.y))};
}

}  // namespace

class TestLines : public QObject {
    Q_OBJECT
private slots:
    void latticePoints_data();
    void latticePoints();
    void everyEquationHasAPointToName();
    void sentences_data();
    void sentences();
    void takingBackLeavesThePictureOfTheOtherLines();
    void takingBackKeepsThePanel();
    void nothingToTakeBackChangesNothing();
    void dotsSitOnTheLatticePointsInTheLinesColour_data();
    void dotsSitOnTheLatticePointsInTheLinesColour();
    void pointsOffLeaveThePictureAsItWas();
};

void TestLines::latticePoints_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("named");
    QTest::newRow("-3/2") << "ｙ= － ２ 分の ３ χ"
                          << "(-6, 9) (-4, 6) (-2, 3) (0, 0) (2, -3) (4, -6) (6, -9)"
                          << "(2, -3)";
    QTest::newRow("2/7") << "ｙ= ７ 分の ２ χ"
                         << "(-7, -2) (0, 0) (7, 2)"
                         << "(7, 2)";
    QTest::newRow("1/9") << "ｙ= ９ 分の １ χ"
                         << "(-9, -1) (0, 0) (9, 1)"
                         << "(9, 1)";
    QTest::newRow("9") << "ｙ= ９ χ"
                       << "(-1, -9) (0, 0) (1, 9)"
                       << "(1, 9)";
    QTest::newRow("-1") << "ｙ= － χ" << listed([] {
        std::vector<LatticePoint> diagonal;
        for (int x = -10; x <= 10; ++x)
            diagonal.push_back({x, -x});
        return diagonal;
    }()) << "(1, -1)";
    QTest::newRow("6/4") << "ｙ= ４ 分の ６ χ"
                         << "(-6, -9) (-4, -6) (-2, -3) (0, 0) (2, 3) (4, 6) (6, 9)"
                         << "(2, 3)";
    QTest::newRow("0/3, flat") << "ｙ= ３ 分の χ" << listed([] {
        std::vector<LatticePoint> axis;
        for (int x = -10; x <= 10; ++x)
            axis.push_back({x, 0});
        return axis;
    }()) << "(1, 0)";
}

void TestLines::latticePoints()
{
    QFETCH(QString, keys);
    QFETCH(QString, points);
    QFETCH(QString, named);
    const double slope = slopeOf(keys);
    QCOMPARE(listed(graph::latticePoints(slope)), points);
    QCOMPARE(listed({*graph::pointToName(slope)}), named);
}

// Every slope the keypad makes, against whole-number arithmetic on its
// fraction: the same points, and one to name within the grid.
void TestLines::everyEquationHasAPointToName()
{
    for (const Equation& equation : everyEquation()) {
        std::vector<LatticePoint> expected;
        for (int x = -10; x <= 10; ++x)
            if (equation.p * x % equation.q == 0 && std::abs(equation.p * x / equation.q) <= 10)
                expected.push_back({x, equation.p * x / equation.q});
        const double slope = slopeOf(equation.keys);
        QVERIFY2(listed(graph::latticePoints(slope)) == listed(expected), qPrintable(equation.keys));
        const auto named = graph::pointToName(slope);
        QVERIFY2(named && !(*named == LatticePoint{0, 0}), qPrintable(equation.keys));
        QVERIFY2(std::find(expected.begin(), expected.end(), *named) != expected.end(), qPrintable(equation.keys));
    }
}

void TestLines::sentences_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("points");
    QTest::addColumn<QStringList>("said");  // after each "グラフ", ひとつ戻す (↶) and やり直す (↷)
    QTest::newRow("drawn, taken back, drawn again")
        << "ｙ= － ２ 分の ３ χ グラフ ↶ ↷" << false
        << QStringList{"y = −3/2 χ のグラフをかきました。右下がり、赤。", takenBackFalling, drawnAgainFalling};
    QTest::newRow("with points") << "ｙ= － ２ 分の ３ χ グラフ" << true << QStringList{fallingWithPoint};
    QTest::newRow("with points, y = 1/9 χ") << "ｙ= ９ 分の １ χ グラフ" << true
                                            << QStringList{"y = 1/9 χ のグラフをかきました。右上がり、青。"
                                                           "原点と点 (9, 1) を通ります。"};
    QTest::newRow("with points, flat") << "ｙ= ３ 分の χ グラフ" << true
                                       << QStringList{"y = 0/3 χ のグラフをかきました。水平、黒。"
                                                      "原点と点 (1, 0) を通ります。"};
    QTest::newRow("two lines taken back, last first")
        << "ｙ= χ グラフ ｙ= － ３ χ グラフ ↶ ↶ ↶" << false
        << QStringList{"y = χ のグラフをかきました。右上がり、青。", "y = −3 χ のグラフをかきました。右下がり、赤。",
                       "y = −3 χ のグラフをとり消しました。", "y = χ のグラフをとり消しました。", ""};
    QTest::newRow("nothing to draw again after a new line")
        << "ｙ= ２ χ グラフ ↶ グラフ ↷" << false
        << QStringList{"y = 2 χ のグラフをかきました。右上がり、青。", "y = 2 χ のグラフをとり消しました。",
                       "y = 2 χ のグラフをかきました。右上がり、青。", ""};
    QTest::newRow("nothing to draw again after 消す")
        << "ｙ= ２ χ グラフ ↶ 消す ↷" << false
        << QStringList{"y = 2 χ のグラフをかきました。右上がり、青。", "y = 2 χ のグラフをとり消しました。",
                       "グラフを消しました。", ""};
}

void TestLines::sentences()
{
    QFETCH(QString, keys);
    QFETCH(bool, points);
    QFETCH(QStringList, said);
    lesson::Lesson lesson;
    lesson.showPoints(points);
    QStringList heard;
    for (const QString& key : keys.split(' ')) {
        lesson::Changes changes;
        if (key == "↶")
            changes = lesson.takeBack();
        else if (key == "↷")
            changes = lesson.drawAgain();
        else
            changes = lesson.press(keyFromCaption(key));
        if (key == "↶" || key == "↷" || key == "グラフ" || key == "消す")
            heard << QString::fromStdString(changes.announcement);
    }
    QCOMPARE(heard, said);
}

// Over seeded random lessons, with and without the points: after every
// step back or forward, the picture and the lines' equations are those of
// the lines left, keyed again one by one on a fresh start.
void TestLines::takingBackLeavesThePictureOfTheOtherLines()
{
    const std::vector<Equation> equations = everyEquation();
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QRandomGenerator random(seed);
        const bool points = seed % 2 == 0;
        lesson::Lesson lesson(testRatio());
        lesson.showPoints(points);
        std::vector<QString> drawn, takenBack;
        for (int step = 0; step < 30; ++step) {
            const int choice = random.bounded(10);
            if (choice < 4) {
                // Now and then the same line twice.
                const QString keys = !drawn.empty() && choice == 0
                                         ? drawn[random.bounded(static_cast<int>(drawn.size()))]
                                         : equations[random.bounded(static_cast<int>(equations.size()))].keys;
                for (const auto key : testing::keys(keys + " グラフ"))
                    lesson.press(key);
                drawn.push_back(keys);
                takenBack.clear();
            } else if (choice < 8) {
                lesson.takeBack();
                if (!drawn.empty()) {
                    takenBack.push_back(drawn.back());
                    drawn.pop_back();
                }
            } else {
                lesson.drawAgain();
                if (!takenBack.empty()) {
                    drawn.push_back(takenBack.back());
                    takenBack.pop_back();
                }
            }
            lesson::Lesson fresh(testRatio());
            fresh.showPoints(points);
            for (const QString& keys : drawn)
                for (const auto key : testing::keys(keys + " グラフ"))
                    fresh.press(key);
            const QString where = QString("seed %1, step %2").arg(seed).arg(step);
            QVERIFY2(samePixels(lesson.picture().raster(), fresh.picture().raster()), qPrintable(where));
            QVERIFY2(labelsOf(lesson) == labelsOf(fresh), qPrintable(where));
            QVERIFY2(lesson.canTakeBack() == !drawn.empty(), qPrintable(where));
            QVERIFY2(lesson.canDrawAgain() == !takenBack.empty(), qPrintable(where));
        }
    }
}

// A step back in the picture, not in the keypad.
void TestLines::takingBackKeepsThePanel()
{
    PlotFixture fixture;
    fixture.feed("ｙ= ２ χ グラフ ｙ= － ３");
    const equation::Keypad before = fixture.lesson.keypad();
    const lesson::Changes changes = fixture.lesson.takeBack();
    QVERIFY(!changes.dirty.empty());
    for (int id = 1; id <= equation::cellCount; ++id) {
        const auto cell = static_cast<equation::CellId>(id);
        QCOMPARE(fixture.lesson.keypad().cell(cell).text, before.cell(cell).text);
        QCOMPARE(fixture.lesson.keypad().cell(cell).visible, before.cell(cell).visible);
    }
    QCOMPARE(fixture.lesson.keypad().status(), before.status());
}

void TestLines::nothingToTakeBackChangesNothing()
{
    PlotFixture fixture;
    fixture.feed("ｙ= ２ χ グラフ 消す ｙ= ３ χ");
    const std::uint64_t generation = fixture.lesson.picture().raster().generation();
    for (const lesson::Changes& changes : {fixture.lesson.takeBack(), fixture.lesson.drawAgain()}) {
        QVERIFY(changes.dirty.empty());
        QVERIFY(changes.announcement.empty());
        QVERIFY(!changes.redrawn);
    }
    QCOMPARE(fixture.lesson.picture().raster().generation(), generation);
}

void TestLines::dotsSitOnTheLatticePointsInTheLinesColour_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("-3/2, red") << "ｙ= － ２ 分の ３ χ" << QRgb(0xff0000);
    QTest::newRow("2/7, blue") << "ｙ= ７ 分の ２ χ" << QRgb(0x0000ff);
    QTest::newRow("9, blue") << "ｙ= ９ χ" << QRgb(0x0000ff);
    QTest::newRow("0/3, black") << "ｙ= ３ 分の χ" << QRgb(0x000000);
}

// Each dot a disc about a third of a unit across, centred where the grid
// lines cross, in the line's colour; the grid's lines go on beyond it.
void TestLines::dotsSitOnTheLatticePointsInTheLinesColour()
{
    QFETCH(QString, keys);
    QFETCH(QRgb, colour);
    PlotFixture fixture;
    fixture.lesson.showPoints(true);
    fixture.feed(keys + " グラフ");
    const plot::Raster& raster = fixture.lesson.picture().raster();
    const double slope = slopeOf(keys);
    const double radius = graph::dotWidth * raster.ratio() / 2;
    const double lineHalf = 5 * raster.ratio() / 2;
    QVERIFY(graph::dotWidth * 3 > plot::pixelsPerUnit && graph::dotWidth * 2 < plot::pixelsPerUnit);
    const QImage picture = fixture.picture();
    for (const LatticePoint p : graph::latticePoints(slope)) {
        const QPointF centre = crossingOf(raster, p);
        int inside = 0;
        for (int y = int(centre.y() - 2 * radius); y <= int(centre.y() + 2 * radius); ++y)
            for (int x = int(centre.x() - 2 * radius); x <= int(centre.x() + 2 * radius); ++x) {
                if (x < 0 || y < 0 || x >= raster.side() || y >= raster.side())
                    continue;
                const double fromCentre = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
                const QString where = QString("(%1, %2) at pixel %3, %4").arg(p.x).arg(p.y).arg(x).arg(y);
                if (fromCentre < radius - 0.75) {
                    QVERIFY2(rgb(picture.pixel(x, y)) == colour, qPrintable(where));
                    ++inside;
                } else if (fromCentre > radius + 0.75 && distanceToGraph(picture, {x, y}, slope) > lineHalf + 1 &&
                           colour != black) {
                    QVERIFY2(rgb(picture.pixel(x, y)) != colour, qPrintable(where));
                }
            }
        QVERIFY(inside > 0);
    }
    // The grid goes on around a dot: a unit line's pixels just beyond it.
    const LatticePoint far = graph::latticePoints(slope).front();
    const QPointF centre = crossingOf(raster, far);
    const int gridColumn = static_cast<int>(centre.x());
    for (const int y : {int(centre.y() - radius - 3), int(centre.y() + radius + 2)})
        if (y >= 0 && y < raster.side() && distanceToGraph(picture, {gridColumn, y}, slope) > lineHalf + 1)
            QCOMPARE(rgb(picture.pixel(gridColumn, y)), black);
}

// Off, the picture is the one a lesson without points ever draws; turned
// on and off again, it comes back to it.
void TestLines::pointsOffLeaveThePictureAsItWas()
{
    const QString lines = "ｙ= － ２ 分の ３ χ グラフ ｙ= ２ χ グラフ ｙ= ３ 分の χ グラフ";
    PlotFixture plain, toggled;
    plain.feed(lines);
    toggled.feed(lines);
    const lesson::Changes on = toggled.lesson.showPoints(true);
    QVERIFY(on.redrawn && !on.dirty.empty() && on.announcement.empty());
    QVERIFY(!samePixels(toggled.lesson.picture().raster(), plain.lesson.picture().raster()));
    toggled.lesson.showPoints(false);
    QVERIFY(samePixels(toggled.lesson.picture().raster(), plain.lesson.picture().raster()));
    QCOMPARE(labelsOf(toggled.lesson), labelsOf(plain.lesson));
}

QTEST_APPLESS_MAIN(TestLines)
#include "test_lines.moc"
