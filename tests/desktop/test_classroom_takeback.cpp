// Taking back the last line and drawing it again, with the keyboard and the
// menu, and each line's lattice points as dots, in the window headless
// (classroomwindow.h: settings in a private folder, a projector's screen).
#include "announcements.h"
#include "classroomwindow.h"
#include "desktop/plotarea.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using namespace testing;

namespace {

// The picture of a fresh window with these lines keyed one by one, their
// points dotted or not; the stored settings left as they were.
QImage freshPicture(const QStringList& lines, bool points)
{
    const QVariant stored = storedSettings().value("points");
    QImage picture;
    {
        desktop::MainWindow fresh;
        fresh.setPoints(points);
        for (const QString& line : lines)
            click(fresh, line + " グラフ");
        picture = fresh.plotArea().picture();
    }
    if (stored.isValid())
        storedSettings().setValue("points", stored);
    else
        storedSettings().remove("points");
    return picture;
}

// Which of the menu's items can be chosen, as it opens: "+" or "-" each.
QString enabledItems(desktop::MainWindow& form)
{
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, {240, 240});
    QMenu* menu = form.contextMenu();
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
        return {};
    QString shown;
    for (const QAction* action : menu->actions())
        shown += action->isEnabled() ? "+" : "-";
    menu->close();
    return shown;
}

}  // namespace

class TestTakeBack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { checkClassroomSetUp(); }
    void init() { forgetSettings(); }
    void keysAndMenuLeaveThePictureOfTheLinesLeft();
    void greyedOutUntilThereIsALineAndSaidAloud();
    void pointsRememberedAndCopied();
};

// Seeded random lessons: after every step, by keyboard or menu, the
// picture is that of a fresh window with the lines left keyed again.
void TestTakeBack::keysAndMenuLeaveThePictureOfTheLinesLeft()
{
    const QStringList digits = digitCaptions.mid(1);  // a coefficient or denominator is 2 to 9
    using Step = std::function<void(desktop::MainWindow&)>;
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [=](desktop::MainWindow& form) { QTest::keyClick(&form, key, modifiers); };
    };
    const auto menu = [](const char* name) { return [=](desktop::MainWindow& form) { chooseFromMenu(form, name); }; };
    const QList<QPair<QString, Step>> takeBack{{"Ctrl+Z", key(Qt::Key_Z, Qt::ControlModifier)},
                                               {"menu ひとつ戻す", menu("undo")}};
    const QList<QPair<QString, Step>> drawAgain{
        {"Ctrl+Y", key(Qt::Key_Y, Qt::ControlModifier)},
        {"Ctrl+Shift+Z", key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)},
        {"menu やり直す", menu("redo")}};
    for (quint32 seed = 1; seed <= 3; ++seed) {
        QRandomGenerator random(seed);
        desktop::MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList drawn, takenBack;
        bool points = false;
        for (int step = 0; step < 14; ++step) {
            const int roll = random.bounded(10);
            QString what;
            if (roll < 4) {
                const QString sign = random.bounded(2) ? "－ " : "";
                const QString digit = digits[random.bounded(digits.size())];
                const QString numerator = random.bounded(9) ? digits[random.bounded(digits.size())] : "１";
                const QStringList equations{"ｙ= " + sign + "χ", "ｙ= " + sign + digit + " χ",
                                            "ｙ= " + sign + digit + " 分の " + numerator + " χ"};
                const QString equation = equations[random.bounded(equations.size())];
                click(form, equation + " グラフ");
                what = equation;
                drawn << equation;
                takenBack.clear();
            } else if (roll < 7) {
                const auto& [name, run] = takeBack[random.bounded(takeBack.size())];
                run(form);
                what = name;
                if (!drawn.isEmpty())
                    takenBack << drawn.takeLast();
            } else if (roll < 9) {
                const auto& [name, run] = drawAgain[random.bounded(drawAgain.size())];
                run(form);
                what = name;
                if (!takenBack.isEmpty())
                    drawn << takenBack.takeLast();
            } else {
                chooseFromMenu(form, "points");
                what = "menu 点を打つ";
                points = !points;
            }
            QVERIFY2(form.plotArea().picture() == freshPicture(drawn, points),
                     qPrintable(QString("seed %1, step %2: %3").arg(seed).arg(step).arg(what)));
        }
        form.setPoints(false);
    }
}

void TestTakeBack::greyedOutUntilThereIsALineAndSaidAloud()
{
    desktop::MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage grid = form.plotArea().picture();
    QCOMPARE(enabledItems(form), "--+++++");
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);  // nothing to take back: nothing said
    QCOMPARE(form.plotArea().picture(), grid);
    QCOMPARE(form.announced(), QString());

    click(form, "ｙ= － ２ 分の ３ χ グラフ");
    QCOMPARE(enabledItems(form), "+-+++++");
    const QStringList panel = cells(form);
    const QString status = form.findChild<QLabel*>("Label11")->text();
    chooseFromMenu(form, "undo");
    QCOMPARE(form.announced(), takenBackFalling);
    QCOMPARE(form.plotArea().picture(), grid);
    // A step back in the picture only: the panel and the status stay.
    QCOMPARE(cells(form), panel);
    QCOMPARE(form.findChild<QLabel*>("Label11")->text(), status);
    QCOMPARE(enabledItems(form), "-++++++");
    // Backspace and Esc still do nothing.
    QTest::keyClick(&form, Qt::Key_Backspace);
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(form.plotArea().picture(), grid);
    QTest::keyClick(&form, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(form.announced(), drawnAgainFalling);
    QCOMPARE(form.plotArea().picture(), freshPicture({"ｙ= － ２ 分の ３ χ"}, false));
}

void TestTakeBack::pointsRememberedAndCopied()
{
    const QStringList lines{"ｙ= ３ χ", "ｙ= － ２ 分の ３ χ", "ｙ= ２ 分の χ"};
    {
        desktop::MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!menuAction(form, "points")->isChecked());
        for (const QString& line : lines)
            click(form, line + " グラフ");
        const QImage without = form.plotArea().picture();
        chooseFromMenu(form, "points");
        QVERIFY(storedSettings().value("points").toBool());
        QVERIFY(form.plotArea().picture() != without);
        QCOMPARE(form.plotArea().picture(), freshPicture(lines, true));
        // The copy holds the dots: a dot of y = 3χ at (1, 3), off the line,
        // in blue, where the picture without dots has the grid's yellow.
        QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
        QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        const double ratio = copied.devicePixelRatio();
        // Three logical pixels right of the dot's centre and one down.
        const auto offCentre = [&](double units, double by) {
            return static_cast<int>(std::floor((qRound(units * plot::pixelsPerUnit) + 0.5 + by) * ratio));
        };
        const QPoint dot(offCentre(11, 3), offCentre(7, 1));
        QCOMPARE(copied.pixel(dot) & 0xffffff, 0x0000ffu);
        QCOMPARE(without.pixel(dot) & 0xffffff, 0xffff80u);
        // With a screen reader: the point to start from.
        click(form, "ｙ= － ２ 分の ３ χ グラフ");
        QCOMPARE(form.announced(), fallingWithPoint);
    }
    {
        // Remembered on this computer.
        desktop::MainWindow form;
        click(form, "ｙ= ７ 分の ２ χ グラフ");
        QCOMPARE(form.plotArea().picture(), freshPicture({"ｙ= ７ 分の ２ χ"}, true));
        QVERIFY(form.lesson().pointsShown());
        // Off again: the picture as before, and nothing stored.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        chooseFromMenu(form, "points");
        QCOMPARE(form.plotArea().picture(), freshPicture({"ｙ= ７ 分の ２ χ"}, false));
        QVERIFY(!storedSettings().contains("points"));
    }
}

CLASSROOM_TEST_MAIN(TestTakeBack)

#include "test_classroom_takeback.moc"
