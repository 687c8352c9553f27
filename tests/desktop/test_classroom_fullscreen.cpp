// The full-screen view, headless on a projector's 1920 × 1080 screen: the
// whole window scaled, centred and drawn again at the scale, menu and
// captions grown with it, keys answering, and the window back as it was.
#include "classroomwindow.h"
#include "core/units.h"
#include "ink.h"

#include <QPushButton>
#include <QTest>

using namespace testing;

namespace {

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

}  // namespace

class TestClassroomFullScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void fullScreenView();
};

void TestClassroomFullScreen::initTestCase()
{
    checkClassroomSetUp();
}

void TestClassroomFullScreen::init()
{
    forgetSettings();
}

// F11 fills the 1920 × 1080 screen: the whole window scaled by 1080 / 485
// (by 540 / 485 when the desktop is scaled by 2),
// centred on the window colour, laid out again and drawn again at that
// scale; Esc or F11 brings back the window as it was, every line kept.
void TestClassroomFullScreen::fullScreenView()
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

CLASSROOM_TEST_MAIN(TestClassroomFullScreen)
#include "test_classroom_fullscreen.moc"
