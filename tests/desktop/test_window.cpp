// The main window as a teacher meets it, headless: layout, look, wiring of
// every key, what a screen reader hears, and taps on a whiteboard.
#include "desktop/mainwindow.h"
#include "desktop/plotarea.h"
#include "ink.h"
#include "keysequence.h"
#include "plotfixture.h"
#include "windowcells.h"
#include "windowpixels.h"

#include <QAccessible>
#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QtEndian>

#include <functional>
#include <memory>

using namespace testing;

namespace {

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

// Everything each text control can show, in its font: the keys' captions,
// the axis labels, and every text an equation cell is given.
QList<QPair<QWidget*, QString>> everyText(const desktop::MainWindow& form)
{
    QList<QPair<QWidget*, QString>> texts;
    for (auto* key : form.findChildren<QPushButton*>())
        texts.append({key, key->text()});
    for (const char* name : {"Label8", "Label9", "Label10"}) {
        auto* label = form.plotArea().findChild<QLabel*>(name);
        texts.append({label, label->text()});
    }
    const QStringList cellTexts{" ｙ = ", "-", "－", "χ", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 1; i <= 6; ++i)
        for (const QString& text : cellTexts)
            texts.append({form.findChild<QLabel*>(QString("Label%1").arg(i)), text});
    return texts;
}

// A font's family as the font names itself in English, read from its own
// name table: the same in every locale (Qt gives the name in the user's
// language, "IPA Pゴシック" under ja_JP).
QString englishFamily(const QRawFont& font)
{
    const QByteArray table = font.fontTable("name");
    auto u16 = [&](int at) { return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0; };
    const int count = u16(2), strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const int record = 6 + 12 * i;
        // Windows platform (3), English (0x409), family name (1): UTF-16.
        if (u16(record) == 3 && u16(record + 4) == 0x409 && u16(record + 6) == 1) {
            const int length = u16(record + 8), offset = strings + u16(record + 10);
            QString name;
            for (int c = 0; c + 1 < length; c += 2)
                name += QChar(u16(offset + c));
            return name;
        }
    }
    return {};
}

// A control as drawn on its own (the controls above it left out), on white
// where it has no background of its own.
QImage alone(QWidget* widget)
{
    QImage shot(widget->size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, widget->grab());
    return shot;
}

// The ink of a text drawn in a font with nothing to cut it off.
QRect wholeInk(const QFont& font, const QString& text)
{
    QImage canvas(400, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(100, 120), text);
    painter.end();
    return inkBounds(canvas, canvas.rect());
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
    void everyGlyphFromAJapaneseFont();
    void everyTextWhollyInsideItsControl_data();
    void everyTextWhollyInsideItsControl();
    void stackingOrderOfTheEquationLabels();
    void focusOrder();
    void startUp();
    void clicks_data();
    void clicks();
    void clearEmptiesPanelAndPicture();
    void coloursHoldUnderADarkTheme();
    void panelShowsTheEquationAsWritten();
    void tapPressesAKeyOnce();
    void axisLabels();
    void repaintShowsTheStoredPicture();
    void statusLineOutOfTheAccessibilityTree();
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
    // clang-format off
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
    // clang-format on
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
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("spoken");
    for (int d = 1; d <= 9; ++d)
        QTest::addRow("Command%d", d) << QString("Command%1").arg(d) << digitCaptions[d - 1] << 20.25
                                      << QString::number(d);
    QTest::newRow("Command10") << "Command10" << "ｙ=" << 20.25 << "ワイ イコール";
    QTest::newRow("Command11") << "Command11" << "－" << 18.0 << "マイナス";
    QTest::newRow("Command12") << "Command12" << "分の" << 18.0 << "分の";
    QTest::newRow("Command13") << "Command13" << "消す" << 18.0 << "消す";
    QTest::newRow("Command14") << "Command14" << "χ" << 18.0 << "エックス";
    QTest::newRow("Command15") << "Command15" << "グラフ" << 18.0 << "グラフ";
    // clang-format on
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
    // The size in pixels at 96 dots per inch, as the layout: text keeps its
    // place whatever the font DPI.
    QCOMPARE(key->font().pixelSize(), qRound(points * 96 / 72));
    QCOMPARE(key->accessibleName(), spoken);
}

// Every glyph of every text the window shows comes from an installed
// Japanese font, named as the font names itself whatever the locale: none
// is missing, none is borrowed from a Latin font.
void TestWindow::everyGlyphFromAJapaneseFont()
{
    desktop::MainWindow form;
    const QStringList japanese{"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "Noto Sans Mono CJK JP"};
    for (const auto& [widget, text] : everyText(form)) {
        QTextLayout layout(text, widget->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QString where = widget->objectName() + " \"" + text + "\"";
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY2(!runs.isEmpty(), qPrintable(where));
        for (const QGlyphRun& run : runs) {
            const QString family = englishFamily(run.rawFont());
            QVERIFY2(japanese.contains(family), qPrintable(where + " is drawn in " + family));
            QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(where + " has a missing glyph in " + family));
        }
    }
}

// Each text a key, a cell or an axis label shows keeps its whole ink inside
// the control, whatever the font's line metrics: nothing touches an edge,
// and the ink is as tall and as wide as the text drawn with nothing around.
void TestWindow::everyTextWhollyInsideItsControl_data()
{
    // clang-format off
    QTest::addColumn<QString>("sequence");
    QTest::newRow("start-up: keys and axis labels") << "";
    QTest::newRow("a fraction: every cell") << "ｙ= － ２ 分の ３ χ";
    for (int d = 1; d <= 9; ++d)
        QTest::addRow("numerator %d", d) << QString("ｙ= ９ 分の %1").arg(QChar(0xFF10 + d));
    for (int d = 2; d <= 8; ++d)
        QTest::addRow("coefficient and denominator %d", d) << QString("ｙ= %1 分の").arg(QChar(0xFF10 + d));
    // clang-format on
}

void TestWindow::everyTextWhollyInsideItsControl()
{
    QFETCH(QString, sequence);
    desktop::MainWindow form;
    click(form, sequence);
    QList<QWidget*> shown;
    if (sequence.isEmpty()) {
        for (auto* key : form.findChildren<QPushButton*>())
            shown << key;
        for (auto* label : form.plotArea().findChildren<QLabel*>())
            if (label->isVisibleTo(&form))
                shown << label;
    }
    for (int i = 1; i <= 6; ++i)
        if (auto* cell = form.findChild<QLabel*>(QString("Label%1").arg(i)); cell->isVisibleTo(&form))
            shown << cell;
    QVERIFY(!shown.isEmpty());
    for (QWidget* widget : shown) {
        const QString text = widget->property("text").toString();
        const QString where = widget->objectName() + " \"" + text + "\"";
        const QImage shot = alone(widget);
        const QRect ink = inkBounds(shot, shot.rect());
        const QRect whole = wholeInk(widget->font(), text);
        QVERIFY2(!ink.isNull(), qPrintable(where + " shows no ink"));
        QVERIFY2(inkOnEdges(shot, shot.rect()) == 0, qPrintable(where + " is cut off at an edge"));
        // Drawn at a fractional position, a glyph's edges may take a row or
        // column more of faint ink on each side.
        QVERIFY2(std::abs(ink.width() - whole.width()) <= 2 && std::abs(ink.height() - whole.height()) <= 2,
                 qPrintable(QString("%1: ink %2 x %3, the whole text %4 x %5")
                                .arg(where)
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(whole.width())
                                .arg(whole.height())));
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
    // clang-format off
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
    // clang-format on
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

    QCOMPARE(rgbAt(shot, {2, 2}), qRgb(128, 255, 128) & 0xffffffu);            // window
    QCOMPARE(rgbAt(shot, {731, 300}), qRgb(128, 255, 128) & 0xffffffu);        // between keys and edge
    QCOMPARE(rgbAt(shot, {500, 12}), qRgb(255, 128, 0) & 0xffffffu);           // panel
    QCOMPARE(rgbAt(shot, {634, 66}), qRgb(255, 128, 0) & 0xffffffu);           // a cell's corner
    QCOMPARE(rgbAt(shot, {8 + 10, 8 + 10}), qRgb(255, 255, 128) & 0xffffffu);  // picture
    // The cells' text stays black.
    bool blackText = false;
    for (int x = 632; x < 673; ++x)
        for (int y = 64; y < 113; ++y)
            blackText = blackText || rgbAt(shot, {x, y}) == 0;
    QVERIFY(blackText);
}

// The panel as a pupil reads it: " ｙ = " with its "=", the sign, the
// numerator over the bar over the denominator (the numerator covers the
// coefficient cell's upper part and the denominator its lower part, the
// bar shows between them), and "χ"; no text cut off at a cell's edge.
void TestWindow::panelShowsTheEquationAsWritten()
{
    desktop::MainWindow form;
    click(form, "ｙ= － ２ 分の ３ χ");
    const QImage shot = form.grab().toImage();

    const auto head = inkRuns(shot, QRect(512, 64, 88, 49), Qt::Horizontal);
    QVERIFY2(head.size() == 2, "\" ｙ = \" should show two shapes side by side: ｙ and =");
    QCOMPARE(inkRuns(shot, QRect(600, 64, 32, 49), Qt::Horizontal).size(), 1);  // "-"
    QCOMPARE(inkRuns(shot, QRect(673, 57, 32, 49), Qt::Horizontal).size(), 1);  // "χ"

    // Down the fraction's column: the numerator in its cell (rows 32..80),
    // the bar in 81..95 (the part of the coefficient cell nothing covers),
    // the denominator in its cell (96..144), with space between them.
    const auto fraction = inkRuns(shot, QRect(634, 32, 37, 113), Qt::Vertical);
    QCOMPARE(fraction.size(), 3);
    QVERIFY(fraction[0].first >= 32 && fraction[0].second <= 80);
    QVERIFY(fraction[1].first >= 81 && fraction[1].second <= 95);
    QVERIFY(fraction[2].first >= 96 && fraction[2].second <= 144);

    // No ink on the edges of a cell where they show past the cells above.
    QList<QRect> above;
    const QStringList topToBottom{"Label4", "Label6", "Label5", "Label3", "Label2", "Label1"};
    for (const QString& name : topToBottom) {
        const QRect cell = form.findChild<QLabel*>(name)->geometry();
        QVERIFY2(inkOnEdges(shot, cell, above) == 0, qPrintable(name + " has text cut off at its edge"));
        above << cell;
    }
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
        QCOMPARE(label->font().pixelSize(), 16);  // 12 points at 96 dots per inch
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

// A screen reader reads what the window shows: its keys, the panel, the
// plot area; not the status line below the window's bottom edge.
void TestWindow::statusLineOutOfTheAccessibilityTree()
{
    desktop::MainWindow form;
    click(form, "ｙ= ２ χ");
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    QVERIFY(window);
    QStringList names;
    QStringList texts;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            QVERIFY(child);
            QCOMPARE(node->indexOfChild(child), i);
            QCOMPARE(child->parent()->object(), node->object());
            names << child->object()->objectName();
            for (auto kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
                texts << child->text(kind);
            walk(child);
        }
    };
    walk(window);
    QVERIFY2(!names.contains("Label11"), qPrintable(names.join(' ')));
    QVERIFY2(!texts.join('\n').contains("step:"), qPrintable(texts.join('|')));
    for (const QString name : {"Picture1", "Label7", "Command1", "Command10", "Command15"})
        QVERIFY2(names.contains(name), qPrintable(name + " is missing from " + names.join(' ')));
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
