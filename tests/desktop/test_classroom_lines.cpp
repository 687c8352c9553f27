// Each line as the class is told of it and sees it, headless on a
// 1920 × 1080 screen: the sentence a screen reader finds after "グラフ" and
// "消す", and the line's equation written beside it, off by default, in
// its colour, and remembered.
#include "announcements.h"
#include "classroomwindow.h"

#include <QAccessible>
#include <QTest>

#include <functional>

using namespace testing;

namespace {

QList<QLabel*> lineLabels(const desktop::PlotArea& area)
{
    return area.findChildren<QLabel*>("lineLabel");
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

}  // namespace

class TestClassroomLines : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void announcement_data();
    void announcement();
    void lineLabelsOffByDefault();
    void lineLabelsBesideTheirLines_data();
    void lineLabelsBesideTheirLines();
    void lineLabelsRemembered();
};

void TestClassroomLines::initTestCase()
{
    checkClassroomSetUp();
}

void TestClassroomLines::init()
{
    forgetSettings();
}

// After "グラフ" draws and after "消す", the window's announcement object
// holds the sentence, found in the window's accessibility tree where a
// screen reader looks; keys that draw nothing leave it as it is. (Qt calls
// an update handler only while a screen reader is connected, which the
// offscreen platform never is: the events themselves are read off the
// accessibility bus by the real-window test.)
void TestClassroomLines::announcement_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("last");  // the key that is announced
    QTest::addColumn<QString>("said");
    for (const Drawn& line : drawnLines)
        QTest::newRow(line.name) << QString(line.equation) << "グラフ" << QString(line.said);
    QTest::newRow("cleared") << "ｙ= ３ χ グラフ"
                             << "消す" << clearedSentence;
}

void TestClassroomLines::announcement()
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
void TestClassroomLines::lineLabelsOffByDefault()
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
void TestClassroomLines::lineLabelsBesideTheirLines_data()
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

void TestClassroomLines::lineLabelsBesideTheirLines()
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
void TestClassroomLines::lineLabelsRemembered()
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

CLASSROOM_TEST_MAIN(TestClassroomLines)
#include "test_classroom_lines.moc"
