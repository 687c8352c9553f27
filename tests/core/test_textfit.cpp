// Where a control's text goes, whatever the font: the rule both editions
// ask with the ink they measured. Pixels, as a 36-point cell (41 × 49) or a
// key (73 × 57) measures them.
#include "core/textfit.h"

#include <QTest>

Q_DECLARE_METATYPE(textfit::Alignment)
Q_DECLARE_METATYPE(textfit::Ink)

namespace {

using Across = textfit::Alignment::Across;
using Down = textfit::Alignment::Down;

constexpr textfit::Alignment cell{Across::Centre, Down::Top};
constexpr textfit::Alignment head{Across::Left, Down::Top};
constexpr textfit::Alignment key{Across::Centre, Down::Middle};

}  // namespace

class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void penKeepsTheInkInside_data();
    void penKeepsTheInkInside();
    void whatSharesABaseline();
};

void TestTextFit::penKeepsTheInkInside_data()
{
    QTest::addColumn<textfit::Alignment>("alignment");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("ascent");
    QTest::addColumn<double>("descent");
    QTest::addColumn<double>("advance");
    QTest::addColumn<textfit::Ink>("ink");
    QTest::addColumn<textfit::Ink>("shared");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("baseline");

    // clang-format off
    // A font whose digits and descenders fit below its ascent: where the
    // alignment puts it.
    QTest::newRow("fits: centred at the ascent")
        << cell << 41.0 << 49.0 << 41.0 << 7.0 << 24.0 << textfit::Ink{2, -33, 22, 0} << textfit::Ink{1, -35, 40, 6}
        << 8.5 << 41.0;
    // Tall line metrics push the descenders of the texts the cell may show
    // past its foot: every text rises together, a pixel clear of the edge.
    QTest::newRow("deep descenders: lifted by whole pixels")
        << cell << 41.0 << 49.0 << 56.0 << 14.0 << 27.0 << textfit::Ink{2, -35, 25, 0} << textfit::Ink{1, -37, 40, 9.5}
        << 7.0 << 38.0;
    // A glyph's top above the cell's edge: lowered.
    QTest::newRow("ink above the top: lowered")
        << cell << 41.0 << 49.0 << 30.0 << 8.0 << 24.0 << textfit::Ink{2, -33, 22, 0} << textfit::Ink{2, -33, 22, 4}
        << 8.5 << 34.0;
    // Ink taller than the cell can hold with a pixel each side: centred.
    QTest::newRow("too tall: centred down")
        << cell << 41.0 << 49.0 << 40.0 << 10.0 << 24.0 << textfit::Ink{2, -40, 22, 0} << textfit::Ink{2, -40, 22, 8}
        << 8.5 << 41.0;
    // " ｙ = " starts at the cell's left; where its "=" would reach past the
    // right edge (under the sign's cell), it moves left.
    QTest::newRow("wide head: nudged left")
        << head << 89.0 << 49.0 << 41.0 << 7.0 << 100.0 << textfit::Ink{14, -30, 95, 6} << textfit::Ink{1, -35, 95, 6}
        << -7.0 << 41.0;
    // A glyph wider than a narrow cell is centred on its own ink.
    QTest::newRow("wider than the cell: ink centred")
        << cell << 33.0 << 49.0 << 41.0 << 7.0 << 48.0 << textfit::Ink{3, -30, 44, 6} << textfit::Ink{1, -35, 44, 6}
        << -6.5 << 41.0;
    // A key centres its line; its caption stays where it is when it fits.
    QTest::newRow("key: line centred")
        << key << 73.0 << 57.0 << 23.0 << 5.0 << 27.0 << textfit::Ink{2, -19, 25, 0} << textfit::Ink{2, -19, 25, 0}
        << 23.0 << 37.5;
    // clang-format on
}

void TestTextFit::penKeepsTheInkInside()
{
    QFETCH(textfit::Alignment, alignment);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, ascent);
    QFETCH(double, descent);
    QFETCH(double, advance);
    QFETCH(textfit::Ink, ink);
    QFETCH(textfit::Ink, shared);
    QFETCH(double, x);
    QFETCH(double, baseline);

    const textfit::Pen pen = textfit::place(alignment, width, height, {ascent, descent, advance, ink, shared});
    QCOMPARE(pen.x, x);
    QCOMPARE(pen.baseline, baseline);
    // Whatever moved, the ink on show is inside where it can be.
    const double room = width - (ink.right - ink.left);
    if (room >= 3) {
        QVERIFY(pen.x + ink.left >= 1);
        QVERIFY(pen.x + ink.right <= width - 1);
    }
}

void TestTextFit::whatSharesABaseline()
{
    // Every equation cell may show every text of the equation, and all of
    // them keep one baseline; a key or an axis label has its own.
    const std::vector<std::string> equation{" ｙ = ", "-", "－", "χ", "123456789"};
    for (const layout::Control& control : layout::controls()) {
        const textfit::Fitting fitting = textfit::fittingOf(control);
        if (control.look == layout::Look::Cell || control.look == layout::Look::CellLeft) {
            QCOMPARE(fitting.texts, equation);
            QCOMPARE(fitting.alignment.down, Down::Top);
            QCOMPARE(fitting.alignment.across, control.look == layout::Look::Cell ? Across::Centre : Across::Left);
        } else if (control.look == layout::Look::Key) {
            QCOMPARE(fitting.texts, std::vector<std::string>{control.text});
            QCOMPARE(fitting.alignment.down, Down::Middle);
        }
    }
    for (const layout::AxisLabel& label : layout::axisLabels())
        QCOMPARE(textfit::fittingOf(label).texts, std::vector<std::string>{label.text});
}

QTEST_APPLESS_MAIN(TestTextFit)
#include "test_textfit.moc"
