// The picture as the class sees it: the grid, the lines "グラフ" draws, and
// the picture "消す" brings back. Runs at device pixel ratio 1 and again at
// 1.5 and 2 (VELMORA_TEST_RATIO): every check is in drawing coordinates and
// scales with the ratio.
#include "plotfixture.h"

#include <QTest>

#include <cmath>

using namespace testing;

namespace {

// Every pixel that differs between two pictures.
QList<QPoint> changedPixels(const QImage& before, const QImage& after)
{
    QList<QPoint> changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (rgb(before.pixel(x, y)) != rgb(after.pixel(x, y)))
                changed << QPoint(x, y);
    return changed;
}

QRgb colourOf(double a)
{
    return a > 0 ? rgb(plot::positiveColor) : a < 0 ? rgb(plot::negativeColor) : black;
}

}  // namespace

class TestPicture : public QObject {
    Q_OBJECT
private slots:
    void pictureHasTheRatiosSize();
    void gridLines_data();
    void gridLines();
    void cellsShowBackground();
    void graphs_data();
    void graphs();
    void zeroSlopeDrawsBlackOverTheAxis();
    void graphBeforeChiDrawsNothing_data();
    void graphBeforeChiDrawsNothing();
    void clearBringsBackTheStartUpPicture();
    void changedAreaHoldsEveryChangedPixel_data();
    void changedAreaHoldsEveryChangedPixel();
    void penIsBlackWidthOneAfterEveryOperation();
    void rerenderingAtAnotherRatioKeepsEveryLine();
    void numberPrefix_data();
    void numberPrefix();
};

void TestPicture::pictureHasTheRatiosSize()
{
    PlotFixture f;
    const QImage picture = f.picture();
    QCOMPARE(picture.devicePixelRatio(), testRatio());
    QCOMPARE(picture.width(), qCeil(468 * testRatio() - 1e-9));
    QCOMPARE(picture.height(), picture.width());
    // The grid's last line, u = 20, fills the last pixel column and row.
    const int last = picture.width() - 1, middle = pixelOf(picture, 2.5);
    QCOMPARE(rgb(picture.pixel(last, middle)), black);
    QCOMPARE(rgb(picture.pixel(middle, last)), black);
}

void TestPicture::gridLines_data()
{
    // clang-format off
    QTest::addColumn<double>("at");
    QTest::addColumn<int>("width");
    QTest::newRow("axis") << 10.0 << 5;
    QTest::newRow("-5") << 5.0 << 2;
    QTest::newRow("+5") << 15.0 << 2;
    for (double at : {0.0, 1.0, 4.0, 9.0, 11.0, 14.0, 19.0, 20.0})
        QTest::addRow("thin %g", at) << at << 1;
    // clang-format on
}

// Each grid line, vertical and horizontal, is its width in pure black and
// no wider, seen in a row (column) that crosses the middle of grid cells; it
// covers the pixel its coordinate lands on, and the lines on the square's
// edges keep their whole width inside it.
void TestPicture::gridLines()
{
    QFETCH(double, at);
    QFETCH(int, width);
    PlotFixture f;
    const QImage picture = f.picture();
    const double ratio = picture.devicePixelRatio();
    const int w = deviceWidth(picture, width);
    // The middle of the logical pixel the coordinate lands on.
    const int landing = static_cast<int>((std::round(at * plot::pixelsPerUnit) + 0.5) * ratio);
    for (double across : {0.5, 3.5, 12.5, 17.5}) {
        const int other = pixelOf(picture, across);
        for (bool vertical : {true, false}) {
            auto colour = [&](int p) { return rgb(vertical ? picture.pixel(p, other) : picture.pixel(other, p)); };
            QCOMPARE(colour(std::min(landing, picture.width() - 1)), black);
            int first = std::min(landing, picture.width() - 1), end = first + 1;
            while (first > 0 && colour(first - 1) == black)
                --first;
            while (end < picture.width() && colour(end) == black)
                ++end;
            QCOMPARE(end - first, w);
            for (int p = first - 1; p <= end; p += end - first + 1)
                if (p >= 0 && p < picture.width())
                    QCOMPARE(colour(p), background);
        }
    }
}

void TestPicture::cellsShowBackground()
{
    PlotFixture f;
    for (double u : {0.5, 5.5, 9.5, 10.5, 19.5})
        for (double v : {0.5, 4.5, 10.5, 14.5, 19.5})
            QCOMPARE(colourAt(f.picture(), u, v), background);
}

void TestPicture::graphs_data()
{
    // clang-format off
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QList<double>>("slopes");  // of the lines drawn, in order

    QTest::newRow("y=x") << "ｙ= χ グラフ" << QList<double>{1};
    QTest::newRow("y=-x") << "ｙ= － χ グラフ" << QList<double>{-1};
    QTest::newRow("y=3x, clipped") << "ｙ= ３ χ グラフ" << QList<double>{3};
    QTest::newRow("y=9x") << "ｙ= ９ χ グラフ" << QList<double>{9};
    QTest::newRow("y=-3/2x") << "ｙ= － ２ 分の ３ χ グラフ" << QList<double>{-1.5};
    QTest::newRow("y=3/2x") << "ｙ= ２ 分の ３ χ グラフ" << QList<double>{1.5};
    QTest::newRow("y=-1/9x") << "ｙ= － ９ 分の １ χ グラフ" << QList<double>{-1.0 / 9};
    QTest::newRow("graph twice") << "ｙ= ２ χ グラフ グラフ" << QList<double>{2, 2};
    QTest::newRow("two equations accumulate")
        << "ｙ= ３ χ グラフ ｙ= χ グラフ" << QList<double>{3, 1};
    QTest::newRow("red and blue") << "ｙ= － χ グラフ ｙ= ２ 分の ５ χ グラフ" << QList<double>{-1, 2.5};
    QTest::newRow("three lines") << "ｙ= ４ χ グラフ ｙ= － ３ 分の １ χ グラフ ｙ= － ７ χ グラフ"
                                 << QList<double>{4, -1.0 / 3, -7};
    // clang-format on
}

// Each line shows in its colour wherever it crosses the square, and nothing
// outside the lines' width changes.
void TestPicture::graphs()
{
    QFETCH(QString, sequence);
    QFETCH(QList<double>, slopes);
    PlotFixture f;
    const QImage before = f.picture();
    f.feed(sequence);
    const QImage after = f.picture();
    const double halfWidth = deviceWidth(after, 5) / 2.0 + 1.5;

    const auto changed = changedPixels(before, after);
    QVERIFY(!changed.isEmpty());
    for (const QPoint& pixel : changed) {
        bool onALine = false;
        for (double a : slopes)
            onALine = onALine || distanceToGraph(after, pixel, a) <= halfWidth;
        QVERIFY2(onALine, qPrintable(QString("pixel %1,%2 changed off every line").arg(pixel.x()).arg(pixel.y())));
    }

    // Sample each line along its whole visible length, away from the others.
    for (qsizetype i = 0; i < slopes.size(); ++i) {
        const double a = slopes[i];
        int samples = 0;
        for (double u = 0.25; u <= 19.75; u += 0.125) {
            const double v = 10 - a * (u - 10);
            if (v < 0.25 || v > 19.75)
                continue;
            const QPoint pixel(pixelOf(after, u), pixelOf(after, v));
            bool nearAnother = false;
            for (qsizetype j = 0; j < slopes.size(); ++j)
                nearAnother =
                    nearAnother || (slopes[j] != a && distanceToGraph(after, pixel, slopes[j]) < 3 * halfWidth);
            if (nearAnother)
                continue;
            QCOMPARE(rgb(after.pixel(pixel)), colourOf(a));
            ++samples;
        }
        QVERIFY(samples > 0);
    }
}

// A slope of 0 draws a black line over the x axis: it paints over a blue
// line where that crosses the axis. That is also what a finished fraction
// with no numerator keyed draws, even when an earlier equation left a
// numerator in the hidden cell.
void TestPicture::zeroSlopeDrawsBlackOverTheAxis()
{
    for (const QString& zero : QStringList{"ｙ= ３ 分の χ グラフ", "ｙ= ３ 分の ２ χ ｙ= ５ 分の χ グラフ"}) {
        PlotFixture f;
        f.feed("ｙ= χ グラフ");
        const QImage withDiagonal = f.picture();
        const auto onAxis = QPoint(pixelOf(withDiagonal, 10), pixelOf(withDiagonal, 10));
        QCOMPARE(rgb(withDiagonal.pixel(onAxis)), rgb(plot::positiveColor));
        f.feed(zero);
        QCOMPARE(graph::slope(f.lesson.keypad()), 0.0);
        QCOMPARE(rgb(f.picture().pixel(onAxis)), black);
        for (const QPoint& pixel : changedPixels(withDiagonal, f.picture()))
            QVERIFY(std::abs(pixel.y() + 0.5 - pixelOf(withDiagonal, 10)) <= deviceWidth(withDiagonal, 5));
    }
}

void TestPicture::graphBeforeChiDrawsNothing_data()
{
    // clang-format off
    QTest::addColumn<QString>("sequence");
    for (const char* sequence : {"グラフ", "ｙ= グラフ", "ｙ= － グラフ", "ｙ= ２ グラフ", "ｙ= ２ 分の グラフ",
                                 "ｙ= ２ 分の ３ グラフ", "ｙ= χ 消す グラフ"})
        QTest::newRow(sequence) << QString::fromUtf8(sequence);
    // clang-format on
}

void TestPicture::graphBeforeChiDrawsNothing()
{
    QFETCH(QString, sequence);
    PlotFixture f;
    const QImage startUp = f.picture();
    f.feed(sequence);
    QCOMPARE(f.picture(), startUp);
}

void TestPicture::clearBringsBackTheStartUpPicture()
{
    PlotFixture f;
    const QImage startUp = f.picture();
    f.feed("ｙ= ３ χ グラフ ｙ= － ２ 分の ３ χ グラフ ｙ= ３ 分の χ グラフ 消す");
    QCOMPARE(f.picture(), startUp);
    // And the next lesson draws on it as on the first.
    f.feed("ｙ= ２ χ グラフ");
    PlotFixture fresh;
    fresh.feed("ｙ= ２ χ グラフ");
    QCOMPARE(f.picture(), fresh.picture());
}

void TestPicture::penIsBlackWidthOneAfterEveryOperation()
{
    for (const QString& sequence : QStringList{"", "ｙ= ３ χ グラフ", "ｙ= － χ グラフ", "消す"}) {
        PlotFixture f;
        f.feed(sequence);
        QCOMPARE(f.lesson.picture().penWidth(), 1);
        QCOMPARE(rgb(f.lesson.picture().penColor()), black);
    }
}

void TestPicture::rerenderingAtAnotherRatioKeepsEveryLine()
{
    PlotFixture f;
    f.feed("ｙ= ３ χ グラフ ｙ= － ２ χ グラフ ｙ= ３ χ グラフ");
    const QImage original = f.picture();
    const qreal ratio = original.devicePixelRatio();

    f.lesson.setRatio(2 * ratio);
    const QImage sharp = f.picture();
    QCOMPARE(sharp.width(), qCeil(468 * 2 * ratio));
    QCOMPARE(colourAt(sharp, 11, 7), rgb(plot::positiveColor));
    QCOMPARE(colourAt(sharp, 8, 6), rgb(plot::negativeColor));
    QCOMPARE(colourAt(sharp, 10.5, 0.5), background);
    // Every axis pixel is as wide as five screen pixels at the new ratio.
    const int w = deviceWidth(sharp, 5);
    const int axis = static_cast<int>((std::round(10 * plot::pixelsPerUnit) + 0.5) * 2 * ratio);
    for (int x = axis - w / 2; x < axis - w / 2 + w; ++x)
        QCOMPARE(rgb(sharp.pixel(x, pixelOf(sharp, 0.5))), black);

    f.lesson.setRatio(ratio);
    QCOMPARE(f.picture(), original);
}

void TestPicture::numberPrefix_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("digit") << "7" << 7.0;
    QTest::newRow("leading blanks") << "  3" << 3.0;
    QTest::newRow("fraction bar") << "－" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("number then text") << "12ab" << 12.0;
    QTest::newRow("decimal") << "2.5" << 2.5;
    QTest::newRow("no number") << "χ" << 0.0;
    // clang-format on
}

void TestPicture::numberPrefix()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(graph::numberPrefix(text.toStdString()), value);
}

// What a click changed, as the lesson tells the window: every pixel that
// changed lies in it (the window repaints only that), and keys that draw
// nothing change nothing.
void TestPicture::changedAreaHoldsEveryChangedPixel_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("draws");  // the picture may change
    // clang-format off
    QTest::newRow("a rising line") << "ｙ= ３ χ" << "グラフ" << true;
    QTest::newRow("a falling fraction") << "ｙ= － ２ 分の ３ χ" << "グラフ" << true;
    QTest::newRow("y = x over a line") << "ｙ= ９ χ グラフ ｙ= χ" << "グラフ" << true;
    QTest::newRow("flat, over the x axis") << "ｙ= ３ 分の χ" << "グラフ" << true;
    QTest::newRow("the same line again") << "ｙ= ２ 分の ５ χ グラフ" << "グラフ" << true;
    QTest::newRow("cleared") << "ｙ= ３ χ グラフ ｙ= － ４ χ グラフ" << "消す" << true;
    QTest::newRow("a digit") << "ｙ= ３ χ グラフ ｙ=" << "４" << false;
    QTest::newRow("χ") << "ｙ= ３" << "χ" << false;
    QTest::newRow("ｙ= after a line") << "ｙ= ３ χ グラフ" << "ｙ=" << false;
    QTest::newRow("グラフ before χ") << "ｙ= ３" << "グラフ" << false;
    // clang-format on
}

void TestPicture::changedAreaHoldsEveryChangedPixel()
{
    QFETCH(QString, before);
    QFETCH(QString, key);
    QFETCH(bool, draws);
    PlotFixture f;
    f.feed(before);
    const QImage was = f.picture();
    const plot::PixelRect dirty = f.lesson.press(keys(key).front()).dirty;
    const QList<QPoint> changed = changedPixels(was, f.picture());
    const QRect area(dirty.x, dirty.y, dirty.width, dirty.height);
    if (!draws) {
        QVERIFY(dirty.empty());
        QVERIFY(changed.isEmpty());
    }
    for (const QPoint& pixel : changed)
        QVERIFY2(area.contains(pixel), qPrintable(QString("(%1, %2) changed outside %3,%4 %5x%6")
                                                      .arg(pixel.x())
                                                      .arg(pixel.y())
                                                      .arg(area.x())
                                                      .arg(area.y())
                                                      .arg(area.width())
                                                      .arg(area.height())));
    if (key == "消す")
        QCOMPARE(area, QRect(QPoint(0, 0), was.size()));
}

QTEST_MAIN(TestPicture)
#include "test_picture.moc"
