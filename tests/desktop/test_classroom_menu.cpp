// The context menu and what it does to the graph, headless on a
// 1920 × 1080 screen: copied with Ctrl+C or the menu, saved with Ctrl+S or
// the menu (and a save that fails), and the menu opened by a long press.
#include "classroomwindow.h"
#include "ink.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace testing;

class TestClassroomMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void copiedGraphIsThePlotArea_data();
    void copiedGraphIsThePlotArea();
    void savedGraph();
    void saveDialog();
    void failedSaveSaysSoAndLosesNothing();
    void longPressOpensTheMenu_data();
    void longPressOpensTheMenu();

private:
    std::unique_ptr<QTemporaryDir> scratch_;
};

void TestClassroomMenu::initTestCase()
{
    checkClassroomSetUp();
    scratch_ = std::make_unique<QTemporaryDir>();
    QVERIFY(scratch_->isValid());
}

void TestClassroomMenu::init()
{
    forgetSettings();
}

// Ctrl+C and the menu's item copy the plot area as the class sees it:
// grid, lines and axis labels, 468 × 468 at the screen's ratio.
void TestClassroomMenu::copiedGraphIsThePlotArea_data()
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

void TestClassroomMenu::copiedGraphIsThePlotArea()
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

void TestClassroomMenu::savedGraph()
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
void TestClassroomMenu::saveDialog()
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
void TestClassroomMenu::failedSaveSaysSoAndLosesNothing()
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

// On a touch screen a long press opens the same menu as a right click,
// where the finger is.
void TestClassroomMenu::longPressOpensTheMenu_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("on the plot area") << "Picture1";
    QTest::newRow("on a key") << "Command5";
}

void TestClassroomMenu::longPressOpensTheMenu()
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

CLASSROOM_TEST_MAIN(TestClassroomMenu)
#include "test_classroom_menu.moc"
