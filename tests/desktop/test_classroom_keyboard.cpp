// The keyboard as the keypad, headless on a 1920 × 1080 screen: each key
// against a click on its key on screen, keys that press nothing, a held key
// shown pressed and let go, and Space on a focused key.
#include "classroomwindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace testing;

Q_DECLARE_METATYPE(Qt::Key)

namespace {

// Every keyboard key that presses a key on screen, as Qt reports it: the
// key, the modifiers held and its text; the caption of the key on screen it
// presses, and clicks after which that key counts.
void addKeyboardKeys()
{
    QTest::addColumn<QString>("before");  // clicks that make the key count
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");  // of the key it presses

    for (int d = 1; d <= 9; ++d) {
        const auto key = static_cast<Qt::Key>(Qt::Key_0 + d);
        QTest::addRow("%d", d) << (d == 1 ? "ｙ= ９ 分の" : "ｙ=") << key << Qt::KeyboardModifiers()
                               << QString::number(d) << digitCaptions[d - 1];
        QTest::addRow("number pad %d", d) << "ｙ= ２ 分の" << key << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                          << QString::number(d) << digitCaptions[d - 1];
    }
    const Qt::KeyboardModifiers none, shift(Qt::ShiftModifier), pad(Qt::KeypadModifier);
    QTest::newRow("-") << "ｙ=" << Qt::Key_Minus << none << "-"
                       << "－";
    QTest::newRow("number pad -") << "ｙ=" << Qt::Key_Minus << pad << "-"
                                  << "－";
    QTest::newRow("/") << "ｙ= ３" << Qt::Key_Slash << none << "/"
                       << "分の";
    QTest::newRow("number pad /") << "ｙ= ３" << Qt::Key_Slash << pad << "/"
                                  << "分の";
    QTest::newRow("x") << "ｙ= ３" << Qt::Key_X << none << "x"
                       << "χ";
    QTest::newRow("X") << "ｙ= ３" << Qt::Key_X << shift << "X"
                       << "χ";
    QTest::newRow("y") << "" << Qt::Key_Y << none << "y"
                       << "ｙ=";
    QTest::newRow("Y") << "ｙ= ３ χ グラフ" << Qt::Key_Y << shift << "Y"
                       << "ｙ=";
    QTest::newRow("=") << "" << Qt::Key_Equal << none << "="
                       << "ｙ=";
    // AltGr, as some keyboards type "=" with it, comes as Ctrl and Alt.
    QTest::newRow("AltGr+=") << "" << Qt::Key_Equal << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                             << "="
                             << "ｙ=";
    QTest::newRow("Return") << "ｙ= － ２ 分の ３ χ" << Qt::Key_Return << none << "\r"
                            << "グラフ";
    QTest::newRow("Enter") << "ｙ= ４ χ" << Qt::Key_Enter << pad << "\r"
                           << "グラフ";
    QTest::newRow("Delete") << "ｙ= ４ χ グラフ" << Qt::Key_Delete << none << "\x7f"
                            << "消す";
}

}  // namespace

class TestClassroomKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keyboardKeyAsItsClick_data();
    void keyboardKeyAsItsClick();
    void keysThatPressNothing_data();
    void keysThatPressNothing();
    void heldKeyShowsItsKeyDown_data();
    void heldKeyShowsItsKeyDown();
    void heldKeyComesUpHoweverLetGo();
    void spaceOnAFocusedKeyPressesItOnce();
};

void TestClassroomKeyboard::initTestCase()
{
    checkClassroomSetUp();
}

void TestClassroomKeyboard::init()
{
    forgetSettings();
}

// Each keyboard key gives what a click on its key gives, whether the
// window, the plot area or another key has the keyboard focus.
void TestClassroomKeyboard::keyboardKeyAsItsClick_data()
{
    addKeyboardKeys();
}

void TestClassroomKeyboard::keyboardKeyAsItsClick()
{
    QFETCH(QString, before);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, caption);

    desktop::MainWindow clicked;
    click(clicked, "消す " + before);
    const Seen start = seen(clicked);
    click(clicked, caption);
    const Seen expected = seen(clicked);
    QVERIFY2(expected != start, "the key's click changed nothing: the row tests nothing");

    // Whoever has the focus: the window (nothing focused), the plot area,
    // first in the tab order, or another key.
    desktop::MainWindow typed;
    QVERIFY(showAndActivate(typed));
    for (const QString focus : {"", "Picture1", "Command5", "Command15"}) {
        click(typed, "消す " + before);
        QWidget* target = &typed;
        if (!focus.isEmpty()) {
            target = typed.findChild<QWidget*>(focus);
            target->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), target);
        }
        QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
        const Seen got = seen(typed);
        QCOMPARE(got.cells, expected.cells);
        QCOMPARE(got.status, expected.status);
        QVERIFY2(got.picture == expected.picture, qPrintable("picture differs, focus on " + focus));
        QCOMPARE(got.announced, expected.announced);
        QVERIFY(!keyOf(typed, keyFromCaption(caption))->isDown());
    }
}

// Esc and Backspace, pressed by habit to undo a slip, keep the lesson as
// it is; so do keys the keypad has no key for, and keys with Ctrl or Alt.
void TestClassroomKeyboard::keysThatPressNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    const Qt::KeyboardModifiers none;
    QTest::newRow("Escape") << Qt::Key_Escape << none << "\x1b";
    QTest::newRow("Backspace") << Qt::Key_Backspace << none << "\b";
    QTest::newRow("0") << Qt::Key_0 << none << "0";
    QTest::newRow("number pad 0") << Qt::Key_0 << Qt::KeyboardModifiers(Qt::KeypadModifier) << "0";
    QTest::newRow("a") << Qt::Key_A << none << "a";
    QTest::newRow("Ctrl+3") << Qt::Key_3 << Qt::KeyboardModifiers(Qt::ControlModifier) << "3";
    QTest::newRow("Alt+x") << Qt::Key_X << Qt::KeyboardModifiers(Qt::AltModifier) << "x";
    QTest::newRow("Meta+2") << Qt::Key_2 << Qt::KeyboardModifiers(Qt::MetaModifier) << "2";
    QTest::newRow("Space, no key focused") << Qt::Key_Space << none << " ";
}

void TestClassroomKeyboard::keysThatPressNothing()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    for (const QString sequence : {"ｙ= － ２ 分の ３ χ グラフ ｙ= ４", "ｙ= ３ χ グラフ ｙ= － ２ 分の ３ χ"}) {
        click(form, "消す " + sequence);
        const Seen before = seen(form);
        for (QWidget* target : {static_cast<QWidget*>(&form), form.findChild<QWidget*>("Picture1")}) {
            target->setFocus();
            QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
            QCOMPARE(seen(form), before);
        }
        QVERIFY(!form.fullScreenView());
    }
}

// While a keyboard key is held its key on screen shows pressed, as under
// a finger; the key is pressed once however long it is held.
void TestClassroomKeyboard::heldKeyShowsItsKeyDown_data()
{
    addKeyboardKeys();  // each held in the lesson below: the rows' "before" aside
}

void TestClassroomKeyboard::heldKeyShowsItsKeyDown()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, caption);

    const QString before = "ｙ= ２ 分の ３ χ グラフ ｙ= ５";
    desktop::MainWindow clicked;
    click(clicked, before + " " + caption);

    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, before);
    QPushButton* held = keyOf(form, keyFromCaption(caption));
    QTest::sendKeyEvent(QTest::Press, &form, key, text, modifiers);
    for (QPushButton* button : form.findChildren<QPushButton*>())
        QCOMPARE(button->isDown(), button == held);
    // Held on: the keyboard repeats the key, the keypad takes it once.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, key, modifiers, text, true);
        QApplication::sendEvent(&form, &repeat);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, true);
        QApplication::sendEvent(&form, &up);
        QVERIFY(held->isDown());
    }
    QCOMPARE(seen(form), seen(clicked));
    QTest::sendKeyEvent(QTest::Release, &form, key, text, modifiers);
    QVERIFY(!held->isDown());
    QCOMPARE(seen(form), seen(clicked));
}

// A held key comes up however it is let go: Shift let go first (on a
// Japanese keyboard "=" is Shift and "-", which comes up as "-"), or the
// keyboard taken away by another window while the key is down.
void TestClassroomKeyboard::heldKeyComesUpHoweverLetGo()
{
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    QPushButton* yEquals = keyOf(form, equation::Key::YEquals);
    constexpr quint32 minusKey = 20;  // the physical key, as X numbers it
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Equal, Qt::ShiftModifier, minusKey, 0, 0, "=");
    QApplication::sendEvent(&form, &down);
    QVERIFY(yEquals->isDown());
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, 50, 0, 0);
    QApplication::sendEvent(&form, &shiftUp);
    QVERIFY(yEquals->isDown());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, minusKey, 0, 0, "-");
    QApplication::sendEvent(&form, &up);
    QVERIFY(!yEquals->isDown());
    QCOMPARE(testing::cells(form).first(), QString(" ｙ = "));

    QPushButton* three = keyOf(form, equation::Key::Digit3);
    QTest::keyPress(&form, Qt::Key_3);
    QVERIFY(three->isDown());
    QWidget other;
    other.setWindowTitle("another program");
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(!three->isDown());
    QTest::keyRelease(&other, Qt::Key_3);
    QVERIFY(!three->isDown());
    desktop::MainWindow clicked;
    click(clicked, "ｙ= ３");
    QCOMPARE(seen(form), seen(clicked));
}

// Tab and Space work as on any buttons: Space on the focused key presses
// it once.
void TestClassroomKeyboard::spaceOnAFocusedKeyPressesItOnce()
{
    const QString road = "ｙ= － ２ 分の ３ χ グラフ";
    desktop::MainWindow clicked, typed;
    click(clicked, road);
    QVERIFY(showAndActivate(typed));
    for (auto key : keys(road)) {
        QPushButton* button = keyOf(typed, key);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QTest::keyPress(button, Qt::Key_Space);
        QVERIFY(button->isDown());
        QTest::keyRelease(button, Qt::Key_Space);
        QVERIFY(!button->isDown());
    }
    QCOMPARE(seen(typed), seen(clicked));
}

CLASSROOM_TEST_MAIN(TestClassroomKeyboard)
#include "test_classroom_keyboard.moc"
