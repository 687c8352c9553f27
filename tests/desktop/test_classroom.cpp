// The window's classroom additions, headless on a 1920 × 1080 screen:
// keyboard keys against clicks on the keys, the graph copied and saved,
// what a screen reader is told, each line's equation beside it, and the
// full-screen view. Settings go to a private folder, never the user's.
#include "core/layout.h"
#include "core/speech.h"
#include "core/units.h"
#include "desktop/mainwindow.h"
#include "desktop/plotarea.h"
#include "ink.h"
#include "keysequence.h"
#include "plotfixture.h"
#include "windowcells.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGestureRecognizer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTapAndHoldGesture>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace testing;

namespace {

// What a key can change: the cells, the status line, the picture, and
// what a screen reader was told.
struct Seen {
    QStringList cells;
    QString status;
    QImage picture;
    QString announced;
    bool operator==(const Seen&) const = default;
};

Seen seen(const desktop::MainWindow& form)
{
    return {testing::cells(form), form.findChild<QLabel*>("Label11")->text(), form.plotArea().picture(),
            form.announced()};
}

char* toString(const Seen& s)
{
    return QTest::toString(
        QString("cells %1, status \"%2\", announced \"%3\"").arg(s.cells.join('|'), s.status, s.announced));
}

// A lesson fed the same clicks, at a ratio: the picture the window must show.
QImage lessonPicture(const QString& sequence, double ratio)
{
    lesson::Lesson lesson(ratio);
    for (auto key : keys(sequence))
        lesson.press(key);
    return imageOf(lesson.picture().raster());
}

// The screen, in logical pixels, and its device pixel ratio; the scale of
// the full-screen view on it, the window's left edge there and the plot
// area's side.
QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

qreal screenRatio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

double fullScale()
{
    return std::min(screenSize().width() / 735.0, screenSize().height() / 485.0);
}

int fullLeft()
{
    return static_cast<int>(std::lround((screenSize().width() - 735 * fullScale()) / 2));
}

int fullSide()
{
    return static_cast<int>(std::lround(468 * fullScale()));
}

// A rectangle of logical pixels in device pixels.
QRect onDevice(const QRect& r)
{
    const qreal ratio = screenRatio();
    return {QPoint(qRound(r.x() * ratio), qRound(r.y() * ratio)),
            QSize(qRound(r.width() * ratio), qRound(r.height() * ratio))};
}

QImage grabOf(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels only: the ratio an image was made for aside.
bool samePixels(QImage a, QImage b)
{
    a = a.convertToFormat(QImage::Format_RGB32);
    b = b.convertToFormat(QImage::Format_RGB32);
    a.setDevicePixelRatio(1);
    b.setDevicePixelRatio(1);
    return a == b;
}

QList<QRect> axisLabelRects(const desktop::PlotArea& area)
{
    QList<QRect> rects;
    for (const auto& axis : layout::axisLabels())
        rects << onDevice(area.findChild<QLabel*>(axis.name)->geometry());
    return rects;
}

QList<QLabel*> lineLabels(const desktop::PlotArea& area)
{
    return area.findChildren<QLabel*>("lineLabel");
}

// The first pixel of `shown` that differs from `picture` outside some
// rectangles (device pixels), as text; empty when none does.
QString firstDifference(const QImage& shown, const QImage& picture, const QList<QRect>& skip)
{
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            bool skipped = false;
            for (const QRect& r : skip)
                skipped = skipped || r.contains(x, y);
            if (!skipped && (shown.pixel(x, y) & 0xffffff) != (picture.pixel(x, y) & 0xffffff))
                return QString("(%1, %2): #%3 shown, #%4 drawn")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y) & 0xffffff, 6, 16, QChar('0'))
                    .arg(picture.pixel(x, y) & 0xffffff, 6, 16, QChar('0'));
        }
    return {};
}

QAction* menuAction(const desktop::MainWindow& form, const char* name)
{
    for (QAction* action : form.contextMenu()->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// A right click on the window where a teacher would make it, then a click
// on the menu's item.
void chooseFromMenu(desktop::MainWindow& form, const char* name, QPoint at = {240, 240})
{
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, at);
    QMenu* menu = form.contextMenu();
    QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QAction* action = menuAction(form, name);
    QVERIFY2(action, name);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
}

// The height of the ink of the menu's first item, as the menu opens on a
// right click.
int menuTextHeight(desktop::MainWindow& form)
{
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, {240, 240});
    QMenu* menu = form.contextMenu();
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
        return 0;
    const QImage shot = grabOf(*menu);
    const int height = inkBounds(shot, onDevice(menu->actionGeometry(menuAction(form, "copy")))).height();
    menu->close();
    return height;
}

bool showAndActivate(desktop::MainWindow& form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// The accessible objects under the window, depth first.
QList<QAccessibleInterface*> tree(QWidget& window)
{
    QList<QAccessibleInterface*> nodes;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i)) {
                nodes << child;
                walk(child);
            }
    };
    walk(QAccessible::queryAccessibleInterface(&window));
    return nodes;
}

QSettings storedSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "velmora", "velmora");
}

}  // namespace

Q_DECLARE_METATYPE(Qt::Key)

class TestClassroom : public QObject {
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
    void copiedGraphIsThePlotArea_data();
    void copiedGraphIsThePlotArea();
    void savedGraph();
    void saveDialog();
    void failedSaveSaysSoAndLosesNothing();
    void announcement_data();
    void announcement();
    void lineLabelsOffByDefault();
    void lineLabelsBesideTheirLines_data();
    void lineLabelsBesideTheirLines();
    void lineLabelsRemembered();
    void longPressOpensTheMenu_data();
    void longPressOpensTheMenu();
    void fullScreenView();

private:
    std::unique_ptr<QTemporaryDir> scratch_;
};

void TestClassroom::initTestCase()
{
    // The settings file lies in the private folder main() gave us.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    QVERIFY2(storedSettings().fileName().startsWith(config + "/"), qPrintable(storedSettings().fileName()));
    QCOMPARE(screenSize() * screenRatio(), QSize(1920, 1080));
    scratch_ = std::make_unique<QTemporaryDir>();
    QVERIFY(scratch_->isValid());
}

void TestClassroom::init()
{
    QFile::remove(storedSettings().fileName());
}

// Each keyboard key gives what a click on its key gives, whether the
// window, the plot area or another key has the keyboard focus.
void TestClassroom::keyboardKeyAsItsClick_data()
{
    QTest::addColumn<QString>("before");  // clicks that make the key count
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");  // of the key it presses

    const QStringList digits{"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 1; d <= 9; ++d) {
        const auto key = static_cast<Qt::Key>(Qt::Key_0 + d);
        QTest::addRow("%d", d) << (d == 1 ? "ｙ= ９ 分の" : "ｙ=") << key << Qt::KeyboardModifiers()
                               << QString::number(d) << digits[d - 1];
        QTest::addRow("number pad %d", d)
            << "ｙ= ２ 分の" << key << Qt::KeyboardModifiers(Qt::KeypadModifier) << QString::number(d) << digits[d - 1];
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

void TestClassroom::keyboardKeyAsItsClick()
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
void TestClassroom::keysThatPressNothing_data()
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

void TestClassroom::keysThatPressNothing()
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
void TestClassroom::heldKeyShowsItsKeyDown_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    const Qt::KeyboardModifiers none;
    const QStringList digits{"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 1; d <= 9; ++d)
        QTest::addRow("%d", d) << static_cast<Qt::Key>(Qt::Key_0 + d) << none << QString::number(d) << digits[d - 1];
    QTest::newRow("number pad 7") << Qt::Key_7 << Qt::KeyboardModifiers(Qt::KeypadModifier) << "7"
                                  << "７";
    QTest::newRow("-") << Qt::Key_Minus << none << "-"
                       << "－";
    QTest::newRow("/") << Qt::Key_Slash << none << "/"
                       << "分の";
    QTest::newRow("x") << Qt::Key_X << none << "x"
                       << "χ";
    QTest::newRow("y") << Qt::Key_Y << none << "y"
                       << "ｙ=";
    QTest::newRow("=") << Qt::Key_Equal << none << "="
                       << "ｙ=";
    QTest::newRow("Return") << Qt::Key_Return << none << "\r"
                            << "グラフ";
    QTest::newRow("Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << "\r"
                           << "グラフ";
    QTest::newRow("Delete") << Qt::Key_Delete << none << "\x7f"
                            << "消す";
}

void TestClassroom::heldKeyShowsItsKeyDown()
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
void TestClassroom::heldKeyComesUpHoweverLetGo()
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
void TestClassroom::spaceOnAFocusedKeyPressesItOnce()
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

// Ctrl+C and the menu's item copy the plot area as the class sees it:
// grid, lines and axis labels, 468 × 468 at the screen's ratio.
void TestClassroom::copiedGraphIsThePlotArea_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("focus");  // the widget with the keyboard focus
    QTest::newRow("start-up") << ""
                              << "Picture1";
    QTest::newRow("two lines") << "ｙ= － ２ 分の ３ χ グラフ ｙ= ４ χ グラフ"
                               << "Picture1";
    QTest::newRow("a key focused") << "ｙ= ３ 分の １ χ グラフ ｙ= ９"
                                   << "Command9";
}

void TestClassroom::copiedGraphIsThePlotArea()
{
    QFETCH(QString, sequence);
    QFETCH(QString, focus);
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, sequence);
    const Seen before = seen(form);
    QClipboard* clipboard = QGuiApplication::clipboard();

    const QImage graph = form.graphImage();
    const qreal ratio = form.screen()->devicePixelRatio();
    QCOMPARE(graph.size(), QSize(468, 468) * ratio);
    QCOMPARE(graph.devicePixelRatio(), ratio);
    QVERIFY(samePixels(graph, grabOf(form.plotArea())));
    // What was shown: the picture, with the axis labels over it.
    QCOMPARE(firstDifference(graph.convertToFormat(QImage::Format_RGB32), form.plotArea().picture(),
                             axisLabelRects(form.plotArea())),
             QString());

    clipboard->clear();
    QWidget* target = form.findChild<QWidget*>(focus);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(samePixels(clipboard->image(), graph), "Ctrl+C");

    clipboard->clear();
    chooseFromMenu(form, "copy");
    QVERIFY2(samePixels(clipboard->image(), graph), "the menu's copy");
    QCOMPARE(seen(form), before);
}

void TestClassroom::savedGraph()
{
    desktop::MainWindow form;
    click(form, "ｙ= － ２ 分の ３ χ グラフ ｙ= ４ χ グラフ");
    const Seen before = seen(form);
    const QString path = scratch_->filePath("グラフ 2026-12-13 09.41.07.png");
    QVERIFY(form.saveGraphTo(path));
    QImage saved;
    QVERIFY(saved.load(path, "PNG"));
    QVERIFY(samePixels(saved, form.graphImage()));
    QCOMPARE(seen(form), before);
    QVERIFY(!form.plotArea().findChild<QLabel*>("message")->isVisibleTo(&form));
}

// Ctrl+S and the menu's item ask where, proposing the Pictures folder and
// a name with the date and time; the file saved is the copied graph.
void TestClassroom::saveDialog()
{
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, "ｙ= － ２ 分の ３ χ グラフ ｙ= ４ χ グラフ");
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(pictures.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    for (const bool byMenu : {false, true}) {
        const QString path = scratch_->filePath(byMenu ? "from the menu.png" : "from the keys.png");
        QString proposed;
        // The dialog runs its own loop: answered from there, once it shows.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            answer.stop();
            proposed = dialog->selectedFiles().value(0);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        answer.start(10);
        const QDateTime asked = QDateTime::currentDateTime();
        if (byMenu)
            chooseFromMenu(form, "save");
        else
            QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!answer.isActive(), "no dialog asked where");
        const QFileInfo name(proposed);
        QCOMPARE(name.absolutePath(), pictures);
        QVERIFY2(
            QRegularExpression(R"(^グラフ \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.png$)").match(name.fileName()).hasMatch(),
            qPrintable(name.fileName()));
        const QDateTime when = QDateTime::fromString(name.completeBaseName().mid(4), "yyyy-MM-dd HH.mm.ss");
        QVERIFY2(std::abs(when.secsTo(asked)) <= 2, qPrintable(name.fileName()));
        QImage saved;
        QVERIFY(saved.load(path, "PNG"));
        QVERIFY(samePixels(saved, form.graphImage()));
    }
}

// A save that fails says so in one line on the plot area and loses
// nothing; the next key takes the line away.
void TestClassroom::failedSaveSaysSoAndLosesNothing()
{
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, "ｙ= － ２ 分の ３ χ グラフ ｙ= ４");
    const Seen before = seen(form);
    // Under a file, not a folder: no one can write there, not even root.
    QFile file(scratch_->filePath("a file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!form.saveGraphTo(scratch_->filePath("a file/graph.png")));
    QVERIFY(!QFile::exists(scratch_->filePath("a file/graph.png")));

    auto* message = form.plotArea().findChild<QLabel*>("message");
    QVERIFY(message->isVisibleTo(&form));
    QCOMPARE(message->text(), QString("グラフを保存できませんでした。"));
    QVERIFY(!message->text().contains('\n'));
    QVERIFY(message->height() < 2 * message->fontMetrics().height());
    QVERIFY(form.plotArea().rect().contains(message->geometry()));
    // Readable: its ink on the plot area.
    QVERIFY(hasInk(grabOf(form.plotArea()), onDevice(message->geometry())));
    QCOMPARE(seen(form), before);

    // Whole, on the plot area's bottom edge, in either view.
    for (const Qt::Key key : {Qt::Key_F11, Qt::Key_Escape}) {
        QTest::keyClick(&form, key);
        QTRY_COMPARE(form.fullScreenView(), key == Qt::Key_F11);
        QTRY_COMPARE(form.plotArea().width(), key == Qt::Key_F11 ? fullSide() : 468);
        const QRect at = message->geometry();
        QVERIFY(message->isVisibleTo(&form));
        QVERIFY2(
            form.plotArea().rect().contains(at),
            qPrintable(QString("message at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
        QVERIFY2(at.size().expandedTo(message->sizeHint()) == at.size(), "the message is cut off");
        QVERIFY(form.plotArea().height() - at.bottom() < at.height());
    }

    // The next key, typed or clicked, takes it away and counts as usual.
    QTest::keyClick(&form, Qt::Key_X);
    QVERIFY(!message->isVisibleTo(&form));
    QVERIFY(!form.saveGraphTo(scratch_->filePath("a file/graph.png")));
    QVERIFY(message->isVisibleTo(&form));
    click(form, "グラフ");
    QVERIFY(!message->isVisibleTo(&form));

    desktop::MainWindow clicked;
    click(clicked, "ｙ= － ２ 分の ３ χ グラフ ｙ= ４ χ グラフ");
    QCOMPARE(seen(form), seen(clicked));
}

// After "グラフ" draws and after "消す", the window's announcement object
// holds the sentence, found in the window's accessibility tree where a
// screen reader looks; keys that draw nothing leave it as it is. (Qt calls
// an update handler only while a screen reader is connected, which the
// offscreen platform never is: the events themselves are read off the
// accessibility bus by the real-window test.)
void TestClassroom::announcement_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("last");  // the key that is announced
    QTest::addColumn<QString>("said");
    QTest::newRow("rising") << "ｙ= ３ χ"
                            << "グラフ"
                            << "y = 3 χ のグラフをかきました。右上がり、青。";
    QTest::newRow("falling") << "ｙ= － ２ 分の ３ χ"
                             << "グラフ"
                             << "y = −3/2 χ のグラフをかきました。右下がり、赤。";
    QTest::newRow("flat") << "ｙ= ３ 分の χ"
                          << "グラフ"
                          << "y = 0/3 χ のグラフをかきました。水平、黒。";
    QTest::newRow("cleared") << "ｙ= ３ χ グラフ"
                             << "消す"
                             << "グラフを消しました。";
}

void TestClassroom::announcement()
{
    QFETCH(QString, before);
    QFETCH(QString, last);
    QFETCH(QString, said);
    for (const bool typed : {false, true}) {
        desktop::MainWindow form;
        QVERIFY(showAndActivate(form));
        click(form, before);
        if (typed)
            QTest::keyClick(&form, last == "グラフ" ? Qt::Key_Return : Qt::Key_Delete);
        else
            click(form, last);
        QCOMPARE(form.announced(), said);

        // A screen reader finds it in the window, showing, with the sentence.
        QList<QAccessibleInterface*> found;
        for (QAccessibleInterface* node : tree(form))
            if (node->object() && node->object()->objectName() == "announcement")
                found << node;
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]->text(QAccessible::Name), said);
        QVERIFY(!found[0]->state().invisible);
        QCOMPARE(found[0]->parent()->object(), &form);

        // Keys that draw nothing say nothing new.
        click(form, "ｙ= ５ 分の");
        QCOMPARE(form.announced(), said);
        QCOMPARE(found[0]->text(QAccessible::Name), said);
    }
}

// Off, as it starts: no label, and the plot area shows the picture itself
// wherever the axis labels are not.
void TestClassroom::lineLabelsOffByDefault()
{
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, "ｙ= － ２ 分の ３ χ グラフ ｙ= ４ χ グラフ ｙ= ３ 分の χ グラフ ｙ= ９ 分の １ χ グラフ");
    QVERIFY(lineLabels(form.plotArea()).isEmpty());
    const QImage shown = grabOf(form.plotArea());
    QCOMPARE(shown.size(), form.plotArea().picture().size());
    QCOMPARE(firstDifference(shown, form.plotArea().picture(), axisLabelRects(form.plotArea())), QString());
    QVERIFY(!QFile::exists(storedSettings().fileName()));
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, {240, 240});
    QTRY_VERIFY(form.contextMenu()->isVisible());
    QVERIFY(menuAction(form, "labels")->isCheckable());
    QVERIFY(!menuAction(form, "labels")->isChecked());
    form.contextMenu()->close();
}

// On: each line's equation as the panel shows it, in the line's colour,
// inside the plot area and off the axis labels, at the window's scale and
// in the full-screen view.
void TestClassroom::lineLabelsBesideTheirLines_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<QRgb>>("colours");
    QTest::newRow("three lines") << "ｙ= ２ χ グラフ ｙ= － ３ 分の １ χ グラフ ｙ= ３ 分の χ グラフ"
                                 << QStringList{"y = 2χ", "y = -1/3χ", "y = 0/3χ"}
                                 << QList<QRgb>{0x0000ff, 0xff0000, 0x000000};
    QTest::newRow("steepest and flattest")
        << "ｙ= ９ χ グラフ ｙ= － ９ χ グラフ ｙ= ９ 分の １ χ グラフ ｙ= － ９ 分の １ χ グラフ"
        << QStringList{"y = 9χ", "y = -9χ", "y = 1/9χ", "y = -1/9χ"}
        << QList<QRgb>{0x0000ff, 0xff0000, 0x0000ff, 0xff0000};
    QTest::newRow("the widest") << "ｙ= － ８ 分の ７ χ グラフ ｙ= χ グラフ" << QStringList{"y = -7/8χ", "y = χ"}
                                << QList<QRgb>{0xff0000, 0x0000ff};
}

void TestClassroom::lineLabelsBesideTheirLines()
{
    QFETCH(QString, sequence);
    QFETCH(QStringList, texts);
    QFETCH(QList<QRgb>, colours);
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, sequence);
    const QImage picture = form.plotArea().picture();
    chooseFromMenu(form, "labels");
    QVERIFY(menuAction(form, "labels")->isChecked());

    for (const bool full : {false, true}) {
        if (full) {
            QTest::keyClick(&form, Qt::Key_F11);
            QTRY_COMPARE(form.size(), screenSize());
        }
        const auto& area = form.plotArea();
        const QList<QLabel*> labels = lineLabels(area);
        QCOMPARE(labels.size(), texts.size());
        const QImage shown = grabOf(const_cast<desktop::PlotArea&>(area));
        QList<QRect> taken;  // by a label, logical pixels
        for (const auto& axis : layout::axisLabels())
            taken << area.findChild<QLabel*>(axis.name)->geometry();
        for (int i = 0; i < labels.size(); ++i) {
            QLabel* label = labels[i];
            const QString where = QString("%1 %2").arg(full ? "full screen" : "at 735 × 485", texts[i]);
            QCOMPARE(label->text(), texts[i]);
            QVERIFY2(label->isVisibleTo(&form), qPrintable(where));
            QVERIFY2(area.rect().contains(label->geometry()), qPrintable(where));
            for (const QRect& other : taken)
                QVERIFY2(!other.intersects(label->geometry()), qPrintable(where + " covers another label"));
            taken << label->geometry();
            // Its text is drawn in its line's colour.
            QCOMPARE(label->palette().color(QPalette::WindowText).rgb() & 0xffffff, colours[i]);
            int inColour = 0;
            const QRect box = onDevice(label->geometry());
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    inColour += (shown.pixel(x, y) & 0xffffff) == colours[i];
            QVERIFY2(inColour >= 10, qPrintable(where));
        }
        // The labels lie over the picture; the picture itself is unchanged.
        QList<QRect> covered;
        for (const QRect& r : taken)
            covered << onDevice(r);
        QCOMPARE(firstDifference(shown, area.picture(), covered), QString());
    }
    QCOMPARE(form.plotArea().picture(), lessonPicture(sequence, fullScale() * screenRatio()));
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_COMPARE(form.size(), QSize(735, 485));
    QCOMPARE(form.plotArea().picture(), picture);

    // Copied with them, as shown.
    QVERIFY(samePixels(form.graphImage(), grabOf(form.plotArea())));

    // Cleared with the lines; the next line gets its own.
    click(form, "消す");
    QVERIFY(lineLabels(form.plotArea()).isEmpty());
    click(form, "ｙ= ５ χ グラフ");
    QCOMPARE(lineLabels(form.plotArea()).size(), 1);
}

// The choice is kept on this computer, and only it: on, the one key is
// stored; off, it is gone again.
void TestClassroom::lineLabelsRemembered()
{
    {
        desktop::MainWindow form;
        QVERIFY(showAndActivate(form));
        chooseFromMenu(form, "labels");
    }
    QCOMPARE(storedSettings().allKeys(), QStringList{"lineLabels"});
    {
        desktop::MainWindow form;
        QVERIFY(showAndActivate(form));
        click(form, "ｙ= ２ χ グラフ");
        QCOMPARE(lineLabels(form.plotArea()).size(), 1);
        chooseFromMenu(form, "labels");
        QVERIFY(lineLabels(form.plotArea()).isEmpty());
    }
    QVERIFY(storedSettings().allKeys().isEmpty());
    {
        desktop::MainWindow form;
        click(form, "ｙ= ２ χ グラフ");
        QVERIFY(lineLabels(form.plotArea()).isEmpty());
    }
}

// On a touch screen a long press opens the same menu as a right click,
// where the finger is.
void TestClassroom::longPressOpensTheMenu_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("on the plot area") << "Picture1";
    QTest::newRow("on a key") << "Command5";
}

void TestClassroom::longPressOpensTheMenu()
{
    QFETCH(QString, where);
    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, "ｙ= ２ 分の");
    const Seen before = seen(form);
    auto* widget = form.findChild<QWidget*>(where);
    const QPoint at = widget->geometry().center();
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QTest::touchEvent(&form, device.get()).press(0, at, &form);
    QTRY_VERIFY(form.contextMenu()->isVisible());
    QTest::touchEvent(&form, device.get()).release(0, at, &form);
    QVERIFY((form.contextMenu()->pos() - form.mapToGlobal(at)).manhattanLength() <= 2);
    QVERIFY(form.contextMenu()->isVisible());
    form.contextMenu()->close();
    // Opening the menu pressed nothing, and no key is left shown pressed.
    QCOMPARE(seen(form), before);
    for (QPushButton* key : form.findChildren<QPushButton*>())
        QVERIFY2(!key->isDown(), qPrintable(key->objectName()));

    // A tap afterwards presses its key once, as always.
    const QPoint five = keyOf(form, equation::Key::Digit5)->geometry().center();
    QTest::touchEvent(&form, device.get()).press(0, five, &form);
    QTest::touchEvent(&form, device.get()).release(0, five, &form);
    desktop::MainWindow clicked;
    click(clicked, "ｙ= ２ 分の ５");
    QTRY_COMPARE(seen(form), seen(clicked));
}

// F11 fills the 1920 × 1080 screen: the whole window scaled by 1080 / 485
// (by 540 / 485 when the desktop is scaled by 2),
// centred on the window colour, laid out again and drawn again at that
// scale; Esc or F11 brings back the window as it was, every line kept.
void TestClassroom::fullScreenView()
{
    const double scale = fullScale(), ratio = screenRatio();
    const int left = fullLeft();
    const QString before = "ｙ= － ２ 分の ３ χ グラフ ｙ= ４ χ グラフ";
    const QString after = " ｙ= ３ 分の χ グラフ ｙ= ５";

    desktop::MainWindow form;
    QVERIFY(showAndActivate(form));
    click(form, before);
    QHash<QString, QRect> geometries;
    for (QWidget* widget : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!widget->isWindow())
            geometries.insert(widget->objectName(), widget->geometry());
    const Seen small = seen(form);
    const QImage smallShot = grabOf(form);
    const int smallItem = menuTextHeight(form);
    const QImage smallThree = grabOf(*keyOf(form, equation::Key::Digit3));
    const QRect inkOfThree = inkBounds(smallThree, smallThree.rect());

    for (const bool byMenu : {false, true}) {
        if (byMenu)
            chooseFromMenu(form, "fullscreen");
        else
            QTest::keyClick(&form, Qt::Key_F11);
        QTRY_COMPARE(form.geometry(), QRect(QPoint(0, 0), screenSize()));
        QVERIFY(form.fullScreenView());

        // Every control where the table puts it, at the scale.
        for (const layout::Control& control : layout::controls()) {
            auto* widget = form.findChild<QWidget*>(control.name);
            const auto r =
                units::scaledRect(units::pixelRect(control.left, control.top, control.width, control.height), scale);
            const QRect expected = QRect(r.left, r.top, r.width, r.height).translated(left, 0);
            if (control.look == layout::Look::Status)
                QVERIFY2(widget->y() >= form.height(), "the status line shows");
            else
                QCOMPARE(widget->geometry(), expected);
        }
        // The captions grow with their keys.
        QPushButton* three = keyOf(form, equation::Key::Digit3);
        const QImage bigThree = grabOf(*three);
        const QRect ink = inkBounds(bigThree, bigThree.rect());
        QVERIFY2(std::abs(ink.height() - inkOfThree.height() * scale) <= 3,
                 qPrintable(QString("ink %1 px high, %2 at 735 × 485").arg(ink.height()).arg(inkOfThree.height())));

        // So does the menu, for a finger on a whiteboard.
        const int item = menuTextHeight(form);
        QVERIFY(menuAction(form, "fullscreen")->isChecked());
        QVERIFY2(std::abs(item - smallItem * scale) <= 3,
                 qPrintable(QString("menu text %1 px high, %2 at 735 × 485").arg(item).arg(smallItem)));

        // The picture drawn again by the core at the scale, lines kept, and
        // shown as it is: only its own colours away from the axis labels.
        const QImage picture = lessonPicture(before, scale * ratio);
        QCOMPARE(form.plotArea().picture(), picture);
        const QImage shown = grabOf(form.plotArea());
        QCOMPARE(shown.size(), QSize(fullSide(), fullSide()) * ratio);
        QCOMPARE(firstDifference(shown, picture, axisLabelRects(form.plotArea())), QString());
        // Around the window, its colour.
        const QImage whole = grabOf(form);
        const QSize screen = screenSize();
        for (const QPoint p : {QPoint(2, 2), QPoint(left - 2, screen.height() / 2),
                               QPoint(screen.width() - 3, screen.height() - 3), QPoint(screen.width() - left + 1, 300)})
            QCOMPARE(whole.pixel(p * ratio) & 0xffffff, 0x80ff80u);

        // The copy is the graph at the window's own size, whatever the view.
        QVERIFY(samePixels(form.graphImage(), smallShot.copy(onDevice(geometries["Picture1"]))));

        // Keys answer at their new places.
        for (auto key : keys(after)) {
            QPushButton* button = keyOf(form, key);
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        }
        QCOMPARE(form.plotArea().picture(), lessonPicture(before + after, scale * ratio));
        click(form, "消す " + before);

        if (byMenu)
            QTest::keyClick(&form, Qt::Key_F11);
        else
            QTest::keyClick(&form, Qt::Key_Escape);
        QTRY_COMPARE(form.size(), QSize(735, 485));
        QVERIFY(!form.fullScreenView());
        for (QWidget* widget : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!widget->isWindow())
                QCOMPARE(widget->geometry(), geometries.value(widget->objectName()));
        QCOMPARE(seen(form), small);
        QCOMPARE(grabOf(form.plotArea()), smallShot.copy(onDevice(geometries["Picture1"])));
    }
}

// The tests' settings go to a folder of their own, and the screen is a
// projector's 1920 × 1080.
int main(int argc, char* argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir(config.path()).mkpath("Pictures");
    QFile userDirs(config.filePath("user-dirs.dirs"));
    if (!userDirs.open(QIODevice::WriteOnly) ||
        userDirs.write("XDG_PICTURES_DIR=\"" + config.filePath("Pictures").toUtf8() + "\"\n") < 0)
        return 1;
    userDirs.close();
    QFile screens(config.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens": [{"name": "projector", "x": 0, "y": 0, "width": 1920, "height": 1080,
                          "logicalDpi": 96, "logicalBaseDpi": 96}]})") < 0)
        return 1;
    screens.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    TestClassroom test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_classroom.moc"
