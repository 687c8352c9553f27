// What the program says in words, and where a line's equation is written
// beside it: the same in both editions, since both ask the core.
#include "announcements.h"
#include "core/graph.h"
#include "core/layout.h"
#include "core/lesson.h"
#include "core/speech.h"
#include "core/units.h"
#include "keysequence.h"

#include <QTest>

using namespace testing;

Q_DECLARE_METATYPE(graph::LabelAnchor)

class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    void announcementAfterTheLastKey_data();
    void announcementAfterTheLastKey();
    void equationText_data();
    void equationText();
    void spokenForm_data();
    void spokenForm();
    void lineLabelsStayInsideAndOffTheAxisLabels();
    void labelBoxKeptInsideThePlotArea_data();
    void labelBoxKeptInsideThePlotArea();
    void oneLabelALineUntilCleared();
};

namespace {

// Presses every key of a sequence; returns what the last one changed.
lesson::Changes pressAll(lesson::Lesson& lesson, const QString& sequence)
{
    lesson::Changes last;
    for (auto key : keys(sequence))
        last = lesson.press(key);
    return last;
}

}  // namespace

void TestSpeech::announcementAfterTheLastKey_data()
{
    // clang-format off
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("said");
    for (const Drawn& line : drawnLines)
        QTest::newRow(line.name) << QString(line.equation) + " グラフ" << QString(line.said);
    QTest::newRow("cleared") << "ｙ= ３ χ グラフ 消す" << clearedSentence;
    QTest::newRow("graph before χ") << "ｙ= ３ グラフ" << "";
    QTest::newRow("a digit") << "ｙ= ３" << "";
    QTest::newRow("χ") << "ｙ= ３ χ" << "";
    // clang-format on
}

void TestSpeech::announcementAfterTheLastKey()
{
    QFETCH(QString, sequence);
    QFETCH(QString, said);
    lesson::Lesson lesson;
    const auto changes = pressAll(lesson, sequence);
    QCOMPARE(QString::fromStdString(changes.announcement), said);
}

void TestSpeech::equationText_data()
{
    // clang-format off
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << "ｙ= － ２ 分の ３ χ" << "y = -3/2χ";
    QTest::newRow("digit") << "ｙ= ７ χ" << "y = 7χ";
    QTest::newRow("minus only") << "ｙ= － χ" << "y = -χ";
    QTest::newRow("unfinished") << "ｙ= ７" << "";
    QTest::newRow("next equation started") << "ｙ= ７ χ ｙ=" << "";
    // clang-format on
}

void TestSpeech::equationText()
{
    QFETCH(QString, sequence);
    QFETCH(QString, text);
    lesson::Lesson lesson;
    pressAll(lesson, sequence);
    QCOMPARE(QString::fromStdString(speech::equationText(lesson.keypad())), text);
}

void TestSpeech::spokenForm_data()
{
    // clang-format off
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("head") << "ｙ=" << "ワイ イコール";
    QTest::newRow("y=x") << "ｙ= χ" << "ワイ イコール エックス";
    QTest::newRow("y=-4x") << "ｙ= － ４ χ" << "ワイ イコール マイナス 4 エックス";
    QTest::newRow("bar without numerator") << "ｙ= ３ 分の" << "ワイ イコール 3 分の";
    QTest::newRow("fraction") << "ｙ= － ２ 分の ３ χ" << "ワイ イコール マイナス 2 分の 3 エックス";
    QTest::newRow("cleared") << "ｙ= ２ χ 消す" << "";
    // clang-format on
}

void TestSpeech::spokenForm()
{
    QFETCH(QString, sequence);
    QFETCH(QString, spoken);
    lesson::Lesson lesson;
    pressAll(lesson, sequence);
    QCOMPARE(QString::fromStdString(speech::spokenForm(lesson.keypad())), spoken);
}

// The equation written beside each line: a box the size of "y = -3/2χ" at
// 12 pt stays inside the plot area and covers none of the axis labels.
void TestSpeech::lineLabelsStayInsideAndOffTheAxisLabels()
{
    const QSizeF box(80, 18);  // pixels
    const double unit = plot::pixelsPerUnit;
    QList<QRectF> axisLabels;
    for (const auto& label : layout::axisLabels()) {
        const auto r = units::pixelRect(label.left, label.top, label.width, label.height);
        axisLabels << QRectF(r.left, r.top, r.width, r.height);
    }
    for (int numerator = -9; numerator <= 9; ++numerator) {
        for (int denominator = 1; denominator <= 9; ++denominator) {
            const double a = double(numerator) / denominator;
            const auto anchor = graph::labelAnchor(a);
            const graph::Point at = graph::labelTopLeft(anchor, unit, box.width(), box.height(), 468);
            const QRectF label(QPointF(at.x, at.y), box);
            const auto where = QString("slope %1: label at %2,%3").arg(a).arg(label.x()).arg(label.y());
            QVERIFY2(QRectF(0, 0, 468, 468).contains(label), qPrintable(where));
            for (const QRectF& axis : axisLabels)
                QVERIFY2(!axis.intersects(label), qPrintable(where));
            // Nor its own line, five pixels wide.
            for (double x = label.left(); x <= label.right(); x += 1) {
                const double y = (10 - a * (x / unit - 10)) * unit;
                QVERIFY2(y + 2.5 < label.top() || y - 2.5 > label.bottom(), qPrintable(where));
            }
        }
    }
}

// Where a label's box goes: its anchor's corner on the anchor, unless the
// box would then reach past the plot area's edge (a longer equation, a
// larger font); then it moves in, whole.
void TestSpeech::labelBoxKeptInsideThePlotArea_data()
{
    using Corner = graph::LabelAnchor::Corner;
    QTest::addColumn<graph::LabelAnchor>("anchor");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QPointF>("topLeft");
    const double unit = plot::pixelsPerUnit;
    // clang-format off
    QTest::newRow("room: top-left on the anchor") << graph::LabelAnchor{10, 5, Corner::TopLeft} << QSizeF(80, 18)
                                                   << QPointF(10 * unit, 5 * unit);
    QTest::newRow("room: bottom-right on the anchor") << graph::LabelAnchor{19.7f, 9, Corner::BottomRight}
                                                       << QSizeF(80, 18) << QPointF(19.7f * unit - 80, 9 * unit - 18);
    QTest::newRow("past the right edge") << graph::LabelAnchor{18, 5, Corner::TopLeft} << QSizeF(80, 18)
                                          << QPointF(468 - 80, 5 * unit);
    QTest::newRow("past the top") << graph::LabelAnchor{19.7f, 0.3f, Corner::BottomRight} << QSizeF(80, 18)
                                   << QPointF(19.7f * unit - 80, 0);
    QTest::newRow("past the bottom") << graph::LabelAnchor{5, 19.7f, Corner::TopLeft} << QSizeF(80, 18)
                                      << QPointF(5 * unit, 468 - 18);
    QTest::newRow("past the left edge") << graph::LabelAnchor{1, 5, Corner::TopRight} << QSizeF(80, 18)
                                         << QPointF(0, 5 * unit);
    // clang-format on
}

void TestSpeech::labelBoxKeptInsideThePlotArea()
{
    QFETCH(graph::LabelAnchor, anchor);
    QFETCH(QSizeF, box);
    QFETCH(QPointF, topLeft);
    const graph::Point at = graph::labelTopLeft(anchor, plot::pixelsPerUnit, box.width(), box.height(), 468);
    QCOMPARE(QPointF(at.x, at.y), topLeft);
}

void TestSpeech::oneLabelALineUntilCleared()
{
    lesson::Lesson lesson;
    auto texts = [&] {
        QStringList result;
        for (const auto& label : lesson.labels())
            result << QString::fromStdString(label.text) + QString(" #%1").arg(label.colour, 6, 16, QChar('0'));
        return result;
    };
    pressAll(lesson, "ｙ= ２ χ グラフ ｙ= － ３ 分の １ χ グラフ ｙ= ３ 分の χ グラフ");
    QCOMPARE(texts(), (QStringList{"y = 2χ #0000ff", "y = -1/3χ #ff0000", "y = 0/3χ #000000"}));
    // The same line again, keyed another way: one label, the latest.
    pressAll(lesson, "ｙ= ２ χ グラフ グラフ ｙ= ５ 分の χ グラフ");
    QCOMPARE(texts(), (QStringList{"y = -1/3χ #ff0000", "y = 2χ #0000ff", "y = 0/5χ #000000"}));
    pressAll(lesson, "消す");
    QVERIFY(lesson.labels().empty());
}

QTEST_MAIN(TestSpeech)
#include "test_speech.moc"
