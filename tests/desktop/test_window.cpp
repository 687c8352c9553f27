// The main window as a teacher meets it, headless: layout, look, wiring of
// every key, what a screen reader hears, and taps on a whiteboard.
#include "keysequence.h"
#include "windowcells.h"
#include "desktop/plotarea.h"
#include "plotfixture.h"
#include "desktop/mainwindow.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace testing;

namespace {

QPushButton* keyOf(const desktop::MainWindow& form, equation::Key key)
{
    return form.findChild<QPushButton*>(controlName(key));
}

void click(desktop::MainWindow& form, const QString& sequence)
{
    for (auto key : keys(sequence))
        QTest::mouseClick(keyOf(form, key), Qt::LeftButton);
}

QString labelText(const desktop::MainWindow& form, const char* name)
{
    return form.findChild<QLabel*>(name)->text();
}

// What a fresh lesson shows at a ratio.
QImage startUpPicture(qreal ratio)
{
    const lesson::Lesson fresh(ratio);
    return imageOf(fresh.picture().raster());
}

QRgb rgbAt(const QImage& image, QPoint p)
{
    return image.pixel(p) & 0xffffff;
}

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void windowProperties();
    void geometryOfEveryControl_data();
    void geometryOfEveryControl();
    void keyCaptionsFontsAndSpokenNames_data();
    void keyCaptionsFontsAndSpokenNames();
    void fontsAreJapanese();
    void stackingOrderOfTheEquationLabels();
    void focusOrder();
    void startUp();
    void clicks_data();
    void clicks();
    void clearEmptiesPanelAndPicture();
    void coloursHoldUnderADarkTheme();
    void fractionShowsNumeratorOverBarOverDenominator();
    void tapPressesAKeyOnce();
    void axisLabels();
    void repaintShowsTheStoredPicture();
};

void TestWindow::windowProperties()
{
    desktop::MainWindow form;
    QCOMPARE(form.windowTitle(), QString("「Velmora」　（Quindel）"));
    QCOMPARE(form.size(), QSize(735, 485));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const auto flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(32, 32)));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(128, 255, 128));
}

void TestWindow::geometryOfEveryControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");  // pixels: twips / 15
    QTest::newRow("Picture1") << "Picture1" << QRect(8, 8, 468, 468);
    QTest::newRow("Label7") << "Label7" << QRect(496, 8, 233, 145);
    QTest::newRow("Label1") << "Label1" << QRect(512, 64, 89, 49);
    QTest::newRow("Label2") << "Label2" << QRect(600, 64, 33, 49);
    QTest::newRow("Label3") << "Label3" << QRect(632, 64, 41, 49);
    QTest::newRow("Label5") << "Label5" << QRect(632, 32, 41, 49);
    QTest::newRow("Label4") << "Label4" << QRect(632, 96, 41, 49);
    QTest::newRow("Label6") << "Label6" << QRect(672, 57, 33, 49);
    QTest::newRow("Label11") << "Label11" << QRect(8, 488, 721, 33);
    const int lefts[] = {496, 576, 656};
    const int tops[] = {160, 224, 288, 352, 416};
    const char* rows[5][3] = {{"Command11", "Command12", "Command13"},
                              {"Command7", "Command8", "Command9"},
                              {"Command4", "Command5", "Command6"},
                              {"Command1", "Command2", "Command3"},
                              {"Command10", "Command14", "Command15"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            QTest::newRow(rows[r][c]) << rows[r][c] << QRect(lefts[c], tops[r], 73, 57);
}

void TestWindow::geometryOfEveryControl()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    desktop::MainWindow form;
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
}

void TestWindow::keyCaptionsFontsAndSpokenNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("spoken");
    const QStringList digits{"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 1; d <= 9; ++d)
        QTest::addRow("Command%d", d) << QString("Command%1").arg(d) << digits[d - 1] << 20.25 << QString::number(d);
    QTest::newRow("Command10") << "Command10" << "ｙ=" << 20.25 << "ワイ イコール";
    QTest::newRow("Command11") << "Command11" << "－" << 18.0 << "マイナス";
    QTest::newRow("Command12") << "Command12" << "分の" << 18.0 << "分の";
    QTest::newRow("Command13") << "Command13" << "消す" << 18.0 << "消す";
    QTest::newRow("Command14") << "Command14" << "χ" << 18.0 << "エックス";
    QTest::newRow("Command15") << "Command15" << "グラフ" << 18.0 << "グラフ";
}

void TestWindow::keyCaptionsFontsAndSpokenNames()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(double, points);
    QFETCH(QString, spoken);
    desktop::MainWindow form;
    auto* key = form.findChild<QPushButton*>(name);
    QVERIFY(key);
    QCOMPARE(key->text(), caption);
    QCOMPARE(key->font().pointSizeF(), points);
    QCOMPARE(key->accessibleName(), spoken);
}

// The fonts asked for by name resolve to installed Japanese fonts.
void TestWindow::fontsAreJapanese()
{
    desktop::MainWindow form;
    const QStringList japanese{"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "Noto Sans Mono CJK JP"};
    for (const char* name : {"Command12", "Label1", "Label9"}) {
        auto* widget = form.findChild<QWidget*>(name);
        const QString family = QFontInfo(widget->font()).family();
        QVERIFY2(japanese.contains(family), qPrintable(QString("%1 uses %2").arg(name, family)));
    }
}

void TestWindow::stackingOrderOfTheEquationLabels()
{
    desktop::MainWindow form;
    QStringList bottomToTop;
    for (QObject* child : form.children())
        if (auto* label = qobject_cast<QLabel*>(child); label && label->objectName() != "Label11")
            bottomToTop << label->objectName();
    QCOMPARE(bottomToTop, (QStringList{"Label7", "Label1", "Label2", "Label3", "Label5", "Label6", "Label4"}));
}

void TestWindow::focusOrder()
{
    desktop::MainWindow form;
    QWidget* widget = form.findChild<QWidget*>("Picture1");
    QStringList order;
    for (int i = 0; i < 16; ++i) {
        order << widget->objectName();
        do
            widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus || widget == &form);
    }
    QStringList expected{"Picture1"};
    for (int i = 1; i <= 15; ++i)
        expected << QString("Command%1").arg(i);
    QCOMPARE(order, expected);
}

void TestWindow::startUp()
{
    desktop::MainWindow form;
    QCOMPARE(labelText(form, "Label11"), QString("step:0  flag:0  bunshi:1  bunbo:1"));
    QCOMPARE(cells(form), (QStringList{"( ｙ = )", "(-)", "()", "(－)", "(－)", "(χ)"}));
    QVERIFY(form.findChild<QLabel*>("Label7")->isVisibleTo(&form));
    QVERIFY(form.findChild<QLabel*>("Label7")->text().isEmpty());
    QCOMPARE(form.plotArea().picture(), startUpPicture(form.plotArea().picture().devicePixelRatio()));
}

void TestWindow::clicks_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("road of one equation")
        << "ｙ= － ２ 分の ３ χ グラフ" << "step:6  flag:1  bunshi:3  bunbo:2"
        << QStringList{" ｙ = ", "-", "－", "2", "3", "χ"} << "式 ワイ イコール マイナス 2 分の 3 エックス";
    QTest::newRow("y=9x") << "ｙ= ９ χ" << "step:6  flag:0  bunshi:9  bunbo:1"
                          << QStringList{" ｙ = ", "(-)", "9", "(－)", "(－)", "χ"} << "式 ワイ イコール 9 エックス";
    QTest::newRow("each digit key") << "ｙ= ２ 分の １" << "step:5  flag:1  bunshi:1  bunbo:2"
                                    << QStringList{" ｙ = ", "(-)", "－", "2", "1", "(χ)"} << "式 ワイ イコール 2 分の 1";
    for (int d = 3; d <= 8; ++d) {
        const QString key = QString(QChar(0xFF10 + d));
        QTest::addRow("digit %d", d) << "ｙ= ９ 分の " + key << QString("step:5  flag:1  bunshi:%1  bunbo:9").arg(d)
                                     << QStringList{" ｙ = ", "(-)", "－", "9", QString::number(d), "(χ)"}
                                     << QString("式 ワイ イコール 9 分の %1").arg(d);
    }
    QTest::newRow("ignored at stage 0") << "２ － 分の χ グラフ" << "step:0  flag:0  bunshi:1  bunbo:1"
                                        << QStringList{"( ｙ = )", "(-)", "()", "(－)", "(－)", "(χ)"} << "式";
    QTest::newRow("clear") << "ｙ= ５ 分の ４ χ グラフ 消す" << "step:0  flag:0  bunshi:1  bunbo:1clear"
                           << QStringList{"( ｙ = )", "(-)", "()", "(5)", "(4)", "(χ)"} << "式";
}

void TestWindow::clicks()
{
    QFETCH(QString, sequence);
    QFETCH(QString, status);
    QFETCH(QStringList, cells);
    QFETCH(QString, spoken);
    desktop::MainWindow form;
    click(form, sequence);
    QCOMPARE(labelText(form, "Label11"), status);
    QCOMPARE(testing::cells(form), cells);
    QCOMPARE(form.findChild<QLabel*>("Label7")->accessibleName(), spoken);
}

void TestWindow::clearEmptiesPanelAndPicture()
{
    desktop::MainWindow form;
    click(form, "ｙ= ３ χ グラフ ｙ= － χ グラフ");
    QVERIFY(form.plotArea().picture() != startUpPicture(form.plotArea().picture().devicePixelRatio()));
    click(form, "消す");
    QCOMPARE(form.plotArea().picture(), startUpPicture(form.plotArea().picture().devicePixelRatio()));
    QCOMPARE(cells(form), (QStringList{"( ｙ = )", "(-)", "()", "(－)", "(－)", "(χ)"}));
}

// A dark desktop theme must not recolour the window, the panel, the cells
// or the picture.
void TestWindow::coloursHoldUnderADarkTheme()
{
    const QPalette original = QApplication::palette();
    QPalette dark(QColor(30, 30, 30), QColor(20, 20, 20));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    QApplication::setPalette(dark);

    desktop::MainWindow form;
    click(form, "ｙ= ７ χ");
    const QImage shot = form.grab().toImage();
    QApplication::setPalette(original);

    QCOMPARE(rgbAt(shot, {2, 2}), qRgb(128, 255, 128) & 0xffffffu);      // window
    QCOMPARE(rgbAt(shot, {731, 300}), qRgb(128, 255, 128) & 0xffffffu);  // between keys and edge
    QCOMPARE(rgbAt(shot, {500, 12}), qRgb(255, 128, 0) & 0xffffffu);     // panel
    QCOMPARE(rgbAt(shot, {634, 66}), qRgb(255, 128, 0) & 0xffffffu);     // a cell's corner
    QCOMPARE(rgbAt(shot, {8 + 10, 8 + 10}), qRgb(255, 255, 128) & 0xffffffu);  // picture
    // The cells' text stays black.
    bool blackText = false;
    for (int x = 632; x < 673; ++x)
        for (int y = 64; y < 113; ++y)
            blackText = blackText || rgbAt(shot, {x, y}) == 0;
    QVERIFY(blackText);
}

// The numerator covers the coefficient cell's upper part and the
// denominator its lower part; the bar shows between them.
void TestWindow::fractionShowsNumeratorOverBarOverDenominator()
{
    desktop::MainWindow form;
    click(form, "ｙ= ２ 分の ３ χ");
    const QImage shot = form.grab().toImage();
    auto darkRows = [&](int top, int bottom) {
        QList<int> rows;
        for (int y = top; y < bottom; ++y)
            for (int x = 634; x < 671; ++x)
                if (qGray(shot.pixel(x, y)) < 96) {
                    rows << y;
                    break;
                }
        return rows;
    };
    // Ink from the numerator (rows 32..80), the bar (in 81..95, the part of
    // the coefficient cell nothing covers) and the denominator (96..144).
    QVERIFY(!darkRows(32, 81).isEmpty());
    QVERIFY(!darkRows(81, 96).isEmpty());
    QVERIFY(!darkRows(96, 145).isEmpty());
}

// On an interactive whiteboard a tap is a touch, which Qt turns into one click.
void TestWindow::tapPressesAKeyOnce()
{
    desktop::MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    for (auto key : keys("ｙ= ３ 分の")) {
        auto* button = keyOf(form, key);
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QPoint centre = button->mapTo(&form, button->rect().center());
        QTest::touchEvent(&form, device.get()).press(0, centre, &form);
        QTest::touchEvent(&form, device.get()).release(0, centre, &form);
        QCoreApplication::processEvents();
        QCOMPARE(clicked.count(), 1);
    }
    QCOMPARE(labelText(form, "Label11"), QString("step:4  flag:1  bunshi:1  bunbo:3"));
}

void TestWindow::axisLabels()
{
    desktop::MainWindow form;
    const struct {
        const char* name;
        const char* text;
        QRect geometry;
    } expected[] = {
        {"Label9", "ｙ", QRect(212, 2, 17, 19)},
        {"Label8", "χ", QRect(448, 240, 17, 17)},
        {"Label10", "Ｏ", QRect(215, 236, 16, 19)},
    };
    for (const auto& e : expected) {
        auto* label = form.plotArea().findChild<QLabel*>(e.name);
        QVERIFY2(label, e.name);
        QCOMPARE(label->text(), QString::fromUtf8(e.text));
        QCOMPARE(label->geometry(), e.geometry);
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->font().pointSizeF(), 12.0);
    }
}

// Covering and uncovering the window repaints from the stored picture.
void TestWindow::repaintShowsTheStoredPicture()
{
    desktop::MainWindow form;
    click(form, "ｙ= ２ 分の ５ χ グラフ ｙ= － ７ χ グラフ");
    const QImage shown = form.plotArea().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = form.plotArea().picture();
    QCOMPARE(shown.size(), picture.size());
    // Away from the axis labels, the screen is the picture.
    for (double u : {1.0, 2.5, 6.0, 8.3, 12.0, 16.0})
        for (double v : {3.0, 6.5, 13.0, 16.7, 18.0})
            QCOMPARE(colourAt(shown, u, v), colourAt(picture, u, v));
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
