// What the window offers around the keypad, as both editions ask the core:
// what each keyboard key does with which modifiers, the context menu, the
// saved graph's name and the focus order.
#include "core/classroom.h"
#include "core/layout.h"
#include "keysequence.h"

#include <QTest>

using namespace testing;
using classroom::Action;
using classroom::Command;

Q_DECLARE_METATYPE(Command)

namespace {

Command press(const QString& caption)
{
    return {Command::Kind::Press, keyFromCaption(caption)};
}

Command run(Action action)
{
    return {Command::Kind::Run, {}, action};
}

const Command nothing{};
const Command leave{Command::Kind::LeaveFullScreen};

// Modifiers by their initials: S(hift), C(trl), A(lt), M(eta, ⌘).
classroom::Modifiers held(const QString& initials)
{
    return {initials.contains('S'), initials.contains('C'), initials.contains('A'), initials.contains('M')};
}

}  // namespace

namespace QTest {
template <> char* toString(const Command& command)
{
    return qstrdup(QString("kind %1, key %2, action %3")
                       .arg(int(command.kind))
                       .arg(int(command.key))
                       .arg(int(command.action))
                       .toUtf8());
}
}  // namespace QTest

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void keyboardKeys_data();
    void keyboardKeys();
    void menuInItsOrder();
    void takingBackEnabledOnlyWithALineToTakeBack();
    void savedGraphNamedForTheMoment();
    void focusMovesThroughThePlotThenTheKeysInOrder();
};

void TestCommands::keyboardKeys_data()
{
    QTest::addColumn<QString>("key");  // as a browser names it
    QTest::addColumn<QString>("modifiers");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<Command>("command");
    // clang-format off
    for (int d = 1; d <= 9; ++d)
        QTest::addRow("%d", d) << QString::number(d) << "" << false << press(digitCaptions[d - 1]);
    QTest::newRow("-") << "-" << "" << false << press("－");
    QTest::newRow("/") << "/" << "" << false << press("分の");
    QTest::newRow("x") << "x" << "" << false << press("χ");
    QTest::newRow("Shift+X") << "X" << "S" << false << press("χ");
    QTest::newRow("y") << "y" << "" << false << press("ｙ=");
    QTest::newRow("Shift+=") << "=" << "S" << false << press("ｙ=");
    QTest::newRow("Enter") << "Enter" << "" << false << press("グラフ");
    QTest::newRow("Delete") << "Delete" << "" << false << press("消す");
    QTest::newRow("in full screen too") << "3" << "" << true << press("３");
    // Pressed by habit to undo a slip: they must not wipe the lesson's lines.
    QTest::newRow("Escape") << "Escape" << "" << false << nothing;
    QTest::newRow("Backspace") << "Backspace" << "" << false << nothing;
    for (const char* other : {"0", "a", " ", "Tab", "", "y =", "Ent"})
        QTest::addRow("'%s'", other) << other << "" << false << nothing;
    // Some keyboards type "=" or "/" with AltGr, which comes as Ctrl and Alt
    // together; Ctrl, Alt or ⌘ alone belong to the browser and the desktop.
    QTest::newRow("AltGr+=") << "=" << "CA" << false << press("ｙ=");
    QTest::newRow("Ctrl+3") << "3" << "C" << false << nothing;
    QTest::newRow("Alt+3") << "3" << "A" << false << nothing;
    QTest::newRow("⌘+3") << "3" << "M" << false << nothing;
    QTest::newRow("Ctrl+Enter") << "Enter" << "C" << false << nothing;
    // The graph copied and saved, with Ctrl or ⌘, nothing else held.
    QTest::newRow("Ctrl+C") << "c" << "C" << false << run(Action::Copy);
    QTest::newRow("Ctrl+C, Caps Lock on") << "C" << "C" << false << run(Action::Copy);
    QTest::newRow("⌘+C") << "c" << "M" << false << run(Action::Copy);
    QTest::newRow("Ctrl+S") << "s" << "C" << false << run(Action::Save);
    QTest::newRow("⌘+S") << "s" << "M" << false << run(Action::Save);
    QTest::newRow("Ctrl+Shift+S") << "S" << "CS" << false << nothing;
    QTest::newRow("Ctrl+Alt+C") << "c" << "CA" << false << nothing;
    QTest::newRow("C alone") << "c" << "" << false << nothing;
    // The last line taken back, and drawn again.
    QTest::newRow("Ctrl+Z") << "z" << "C" << false << run(Action::TakeBack);
    QTest::newRow("⌘+Z") << "z" << "M" << false << run(Action::TakeBack);
    QTest::newRow("Ctrl+Z in full screen") << "z" << "C" << true << run(Action::TakeBack);
    QTest::newRow("Ctrl+Y") << "y" << "C" << false << run(Action::DrawAgain);
    QTest::newRow("Ctrl+Shift+Z") << "Z" << "CS" << false << run(Action::DrawAgain);
    QTest::newRow("⌘+Shift+Z") << "Z" << "MS" << false << run(Action::DrawAgain);
    QTest::newRow("Ctrl+Shift+Z, Caps Lock on") << "z" << "CS" << false << run(Action::DrawAgain);
    QTest::newRow("Ctrl+Alt+Z") << "z" << "CA" << false << nothing;
    QTest::newRow("Z alone") << "z" << "" << false << nothing;
    // Full screen: F11 in and out, Esc out.
    QTest::newRow("F11") << "F11" << "" << false << run(Action::FullScreen);
    QTest::newRow("F11 in full screen") << "F11" << "" << true << run(Action::FullScreen);
    QTest::newRow("Shift+F11") << "F11" << "S" << false << nothing;
    QTest::newRow("Escape in full screen") << "Escape" << "" << true << leave;
    QTest::newRow("Shift+Escape in full screen") << "Escape" << "S" << true << nothing;
    // clang-format on
}

void TestCommands::keyboardKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, modifiers);
    QFETCH(bool, fullScreen);
    QFETCH(Command, command);
    QCOMPARE(classroom::commandFor(key.toStdString(), held(modifiers), fullScreen), command);
}

void TestCommands::menuInItsOrder()
{
    QStringList items;
    for (const classroom::MenuItem& item : classroom::menu())
        items << QString("%1 %2 %3%4")
                     .arg(item.name, QString::fromUtf8(item.caption), QString::fromUtf8(item.shortcut))
                     .arg(item.checkable ? " ✓" : "");
    QCOMPARE(items, (QStringList{"undo ひとつ戻す Ctrl+Z", "redo やり直す Ctrl+Y", "copy グラフをコピー Ctrl+C",
                                 "save グラフを保存 Ctrl+S", "fullscreen 画面いっぱいに表示 F11 ✓",
                                 "labels 線に式を書く  ✓", "points 点を打つ  ✓"}));
    for (const classroom::MenuItem& item : classroom::menu())
        QCOMPARE(&classroom::menuItem(item.action), &item);
}

void TestCommands::takingBackEnabledOnlyWithALineToTakeBack()
{
    lesson::Lesson lesson;
    const auto enabled = [&] {
        QString shown;
        for (const classroom::MenuItem& item : classroom::menu())
            shown += classroom::enabled(item.action, lesson) ? "+" : "-";
        return shown;
    };
    QCOMPARE(enabled(), "--+++++");
    for (const char* caption : {"ｙ=", "２", "χ", "グラフ"})
        lesson.press(keyFromCaption(QString::fromUtf8(caption)));
    QCOMPARE(enabled(), "+-+++++");
    lesson.takeBack();
    QCOMPARE(enabled(), "-++++++");
    lesson.drawAgain();
    QCOMPARE(enabled(), "+-+++++");
    lesson.takeBack();
    lesson.press(equation::Key::Clear);  // nothing to draw again after "消す"
    QCOMPARE(enabled(), "--+++++");
}

void TestCommands::savedGraphNamedForTheMoment()
{
    QCOMPARE(QString::fromStdString(classroom::savedFileName(2025, 4, 8, 10, 35, 2)),
             QString("グラフ 2025-04-08 10.35.02.png"));
    QCOMPARE(QString::fromStdString(classroom::savedFileName(2026, 12, 31, 23, 59, 59)),
             QString("グラフ 2026-12-31 23.59.59.png"));
}

void TestCommands::focusMovesThroughThePlotThenTheKeysInOrder()
{
    QStringList names;
    for (const layout::Control* control : layout::focusOrder())
        names << control->name;
    QStringList expected{"Picture1"};
    for (int k = 1; k <= 15; ++k)
        expected << QString("Command%1").arg(k);
    QCOMPARE(names, expected);
}

QTEST_APPLESS_MAIN(TestCommands)
#include "test_commands.moc"
