// The keypad as a pupil meets it: key sequences in, status line and
// equation cells out.
#include "core/equation.h"
#include "keysequence.h"

#include <QTest>

using equation::CellId;
using equation::Keypad;

namespace {

Keypad startedKeypad()
{
    Keypad keypad;
    keypad.startUp();
    return keypad;
}

void feed(Keypad& keypad, const QString& sequence)
{
    for (auto key : testing::keys(sequence))
        keypad.press(key);
}

// The six cells as "text" when shown and "(text)" when hidden.
QStringList cells(const Keypad& keypad)
{
    QStringList result;
    for (int i = 1; i <= equation::cellCount; ++i) {
        const auto& cell = keypad.cell(static_cast<CellId>(i));
        const auto text = QString::fromStdString(cell.text);
        result << (cell.visible ? text : "(" + text + ")");
    }
    return result;
}

const QStringList startCells{"( ｙ = )", "(-)", "()", "(－)", "(－)", "(χ)"};

}  // namespace

class TestEquation : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void digitKeysWriteTheirOwnDigit_data();
    void digitKeysWriteTheirOwnDigit();
    void ignoredKeysOnlyRewriteStatus_data();
    void ignoredKeysOnlyRewriteStatus();
    void clearWritesClearVariantBeforeHidingCells();
};

void TestEquation::sequences_data()
{
    // clang-format off
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("start-up") << "" << "step:0  flag:0  bunshi:1  bunbo:1" << startCells;
    QTest::newRow("y=") << "ｙ=" << "step:1  flag:0  bunshi:1  bunbo:1"
                        << QStringList{" ｙ = ", "(-)", "()", "(－)", "(－)", "(χ)"};
    QTest::newRow("y=-") << "ｙ= －" << "step:2  flag:0  bunshi:1  bunbo:1"
                         << QStringList{" ｙ = ", "-", "()", "(－)", "(－)", "(χ)"};
    QTest::newRow("y=-2") << "ｙ= － ２" << "step:3  flag:0  bunshi:2  bunbo:1"
                          << QStringList{" ｙ = ", "-", "2", "(－)", "(－)", "(χ)"};
    QTest::newRow("y=-2 bunno") << "ｙ= － ２ 分の" << "step:4  flag:1  bunshi:1  bunbo:2"
                                << QStringList{" ｙ = ", "-", "－", "2", "(－)", "(χ)"};
    QTest::newRow("y=-3/2") << "ｙ= － ２ 分の ３" << "step:5  flag:1  bunshi:3  bunbo:2"
                            << QStringList{" ｙ = ", "-", "－", "2", "3", "(χ)"};
    QTest::newRow("road of one equation")
        << "ｙ= － ２ 分の ３ χ" << "step:6  flag:1  bunshi:3  bunbo:2"
        << QStringList{" ｙ = ", "-", "－", "2", "3", "χ"};
    QTest::newRow("graph only rewrites the status")
        << "ｙ= － ２ 分の ３ χ グラフ" << "step:6  flag:1  bunshi:3  bunbo:2"
        << QStringList{" ｙ = ", "-", "－", "2", "3", "χ"};
    QTest::newRow("bunbo is the coefficient's text")
        << "ｙ= ７ 分の" << "step:4  flag:1  bunshi:1  bunbo:7"
        << QStringList{" ｙ = ", "(-)", "－", "7", "(－)", "(χ)"};
    QTest::newRow("y=x") << "ｙ= χ" << "step:6  flag:0  bunshi:1  bunbo:1"
                         << QStringList{" ｙ = ", "(-)", "()", "(－)", "(－)", "χ"};
    QTest::newRow("y=-x") << "ｙ= － χ" << "step:6  flag:0  bunshi:1  bunbo:1"
                          << QStringList{" ｙ = ", "-", "()", "(－)", "(－)", "χ"};
    QTest::newRow("y=3x") << "ｙ= ３ χ" << "step:6  flag:0  bunshi:3  bunbo:1"
                          << QStringList{" ｙ = ", "(-)", "3", "(－)", "(－)", "χ"};
    QTest::newRow("chi right after bunno")
        << "ｙ= ３ 分の χ" << "step:6  flag:1  bunshi:1  bunbo:3"
        << QStringList{" ｙ = ", "(-)", "－", "3", "(－)", "χ"};

    // Single digits only.
    QTest::newRow("second coefficient digit ignored")
        << "ｙ= ２ ５" << "step:3  flag:0  bunshi:2  bunbo:1"
        << QStringList{" ｙ = ", "(-)", "2", "(－)", "(－)", "(χ)"};
    QTest::newRow("second numerator digit ignored")
        << "ｙ= ２ 分の ３ ５" << "step:5  flag:1  bunshi:3  bunbo:2"
        << QStringList{" ｙ = ", "(-)", "－", "2", "3", "(χ)"};
    QTest::newRow("one press never fills both cells")
        << "ｙ= ４" << "step:3  flag:0  bunshi:4  bunbo:1"
        << QStringList{" ｙ = ", "(-)", "4", "(－)", "(－)", "(χ)"};

    // The sign only right after "ｙ=".
    QTest::newRow("minus twice") << "ｙ= － －" << "step:2  flag:0  bunshi:1  bunbo:1"
                                 << QStringList{" ｙ = ", "-", "()", "(－)", "(－)", "(χ)"};
    QTest::newRow("minus after digit") << "ｙ= ２ －" << "step:3  flag:0  bunshi:2  bunbo:1"
                                       << QStringList{" ｙ = ", "(-)", "2", "(－)", "(－)", "(χ)"};
    QTest::newRow("minus after bunno") << "ｙ= ２ 分の －" << "step:4  flag:1  bunshi:1  bunbo:2"
                                       << QStringList{" ｙ = ", "(-)", "－", "2", "(－)", "(χ)"};

    // "１" is only a numerator.
    QTest::newRow("1 at stage 1") << "ｙ= １" << "step:1  flag:0  bunshi:1  bunbo:1"
                                  << QStringList{" ｙ = ", "(-)", "()", "(－)", "(－)", "(χ)"};
    QTest::newRow("1 at stage 2") << "ｙ= － １" << "step:2  flag:0  bunshi:1  bunbo:1"
                                  << QStringList{" ｙ = ", "-", "()", "(－)", "(－)", "(χ)"};
    QTest::newRow("1 as numerator") << "ｙ= ５ 分の １" << "step:5  flag:1  bunshi:1  bunbo:5"
                                    << QStringList{" ｙ = ", "(-)", "－", "5", "1", "(χ)"};

    // "分の" only after a coefficient digit.
    QTest::newRow("bunno at stage 1") << "ｙ= 分の" << "step:1  flag:0  bunshi:1  bunbo:1"
                                      << QStringList{" ｙ = ", "(-)", "()", "(－)", "(－)", "(χ)"};
    QTest::newRow("bunno twice") << "ｙ= ２ 分の 分の" << "step:4  flag:1  bunshi:1  bunbo:2"
                                 << QStringList{" ｙ = ", "(-)", "－", "2", "(－)", "(χ)"};

    // Stage 6 is final for editing.
    QTest::newRow("keys after chi ignored")
        << "ｙ= ２ χ ３ － 分の １ χ グラフ" << "step:6  flag:0  bunshi:2  bunbo:1"
        << QStringList{" ｙ = ", "(-)", "2", "(－)", "(－)", "χ"};

    // "ｙ=" starts again: hides the old cells, empties the coefficient, and
    // the hidden cells keep their texts.
    QTest::newRow("new equation keeps hidden texts")
        << "ｙ= ３ 分の ２ χ ｙ=" << "step:1  flag:0  bunshi:1  bunbo:1"
        << QStringList{" ｙ = ", "(-)", "()", "(3)", "(2)", "(χ)"};
    QTest::newRow("new equation after a sign")
        << "ｙ= － ４ χ ｙ= ５" << "step:3  flag:0  bunshi:5  bunbo:1"
        << QStringList{" ｙ = ", "(-)", "5", "(－)", "(－)", "(χ)"};
    QTest::newRow("y= in the middle of an equation")
        << "ｙ= ３ 分の ｙ=" << "step:1  flag:0  bunshi:1  bunbo:1"
        << QStringList{" ｙ = ", "(-)", "()", "(3)", "(－)", "(χ)"};

    // "消す" returns to stage 0 from anywhere, and the next equation starts clean.
    QTest::newRow("clear") << "ｙ= － ２ 分の ３ χ 消す" << "step:0  flag:0  bunshi:1  bunbo:1clear"
                           << QStringList{"( ｙ = )", "(-)", "()", "(2)", "(3)", "(χ)"};
    QTest::newRow("clear at start-up") << "消す" << "step:0  flag:0  bunshi:1  bunbo:1clear"
                                       << startCells;
    QTest::newRow("equation after clear")
        << "ｙ= ２ 分の ３ χ 消す ｙ= ５ χ" << "step:6  flag:0  bunshi:5  bunbo:1"
        << QStringList{" ｙ = ", "(-)", "5", "(2)", "(3)", "χ"};
    // clang-format on
}

void TestEquation::sequences()
{
    QFETCH(QString, sequence);
    QFETCH(QString, status);
    QFETCH(QStringList, cells);

    auto keypad = startedKeypad();
    feed(keypad, sequence);
    QCOMPARE(QString::fromStdString(keypad.status()), status);
    QCOMPARE(::cells(keypad), cells);
}

void TestEquation::digitKeysWriteTheirOwnDigit_data()
{
    // clang-format off
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const QStringList captions{"２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 2; d <= 9; ++d)
        QTest::addRow("%d", d) << captions[d - 2] << QString::number(d);
    // clang-format on
}

void TestEquation::digitKeysWriteTheirOwnDigit()
{
    QFETCH(QString, key);
    QFETCH(QString, text);

    // As coefficient, after "ｙ=" and after the sign.
    for (const QString& start : QStringList{"ｙ=", "ｙ= －"}) {
        auto keypad = startedKeypad();
        feed(keypad, start + " " + key);
        QCOMPARE(QString::fromStdString(keypad.cell(CellId::Coefficient).text), text);
        QVERIFY(keypad.cell(CellId::Coefficient).visible);
        QCOMPARE(QString::fromStdString(keypad.status()), QString("step:3  flag:0  bunshi:%1  bunbo:1").arg(text));
    }
    // As numerator.
    auto keypad = startedKeypad();
    feed(keypad, "ｙ= ２ 分の " + key);
    QCOMPARE(QString::fromStdString(keypad.cell(CellId::Numerator).text), text);
    QVERIFY(keypad.cell(CellId::Numerator).visible);
    QCOMPARE(QString::fromStdString(keypad.status()), QString("step:5  flag:1  bunshi:%1  bunbo:2").arg(text));
}

void TestEquation::ignoredKeysOnlyRewriteStatus_data()
{
    // clang-format off
    QTest::addColumn<QString>("key");
    for (const QString& key : QStringList{"１", "２", "５", "９", "－", "分の", "χ", "グラフ"})
        QTest::newRow(qPrintable(key)) << key;
    // clang-format on
}

// At stage 0 (start-up and after "消す") only "ｙ=" and "消す" do anything;
// other keys rewrite the plain status, dropping "clear".
void TestEquation::ignoredKeysOnlyRewriteStatus()
{
    QFETCH(QString, key);
    for (const QString& before : QStringList{"", "ｙ= ２ 分の ３ χ 消す"}) {
        auto keypad = startedKeypad();
        feed(keypad, before);
        const auto cellsBefore = cells(keypad);
        feed(keypad, key);
        QCOMPARE(QString::fromStdString(keypad.status()), QString("step:0  flag:0  bunshi:1  bunbo:1"));
        QCOMPARE(cells(keypad), cellsBefore);
    }
}

void TestEquation::clearWritesClearVariantBeforeHidingCells()
{
    auto keypad = startedKeypad();
    feed(keypad, "ｙ= ９ 分の ８ χ 消す");
    QCOMPARE(QString::fromStdString(keypad.status()), QString("step:0  flag:0  bunshi:1  bunbo:1clear"));
    const auto& state = keypad.state();
    QCOMPARE(state.step, 0);
    QCOMPARE(state.flag, 0);
    QCOMPARE(state.bunshi, 1);
    QVERIFY(std::holds_alternative<std::int16_t>(state.bunbo));
    QCOMPARE(std::get<std::int16_t>(state.bunbo), std::int16_t{1});
    QCOMPARE(cells(keypad), (QStringList{"( ｙ = )", "(-)", "()", "(9)", "(8)", "(χ)"}));
}

QTEST_APPLESS_MAIN(TestEquation)
#include "test_equation.moc"
