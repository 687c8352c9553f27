// What a school PC can throw at the program: no Japanese font, no font at
// all, no display. It starts and draws where it can, and says in one line
// why it cannot where it cannot; it never crashes.
#include "keysequence.h"
#include "xsession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

// A fontconfig setup that sees only the fonts in the given folders.
QString writeFontConfig(const QTemporaryDir& dir, const QStringList& fontDirs)
{
    QString xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const QString& fontDir : fontDirs)
        xml += "  <dir>" + fontDir + "</dir>\n";
    xml += "  <cachedir>" + dir.filePath("cache") + "</cachedir>\n</fontconfig>\n";
    const QString path = dir.filePath("fonts.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(xml.toUtf8());
    return path;
}

}  // namespace

class TestBadConditions : public QObject {
    Q_OBJECT
private slots:
    void startsAndDrawsWithoutJapaneseFonts_data();
    void startsAndDrawsWithoutJapaneseFonts();
    void noDisplayIsOneLineAndAnError_data();
    void noDisplayIsOneLineAndAnError();
};

void TestBadConditions::startsAndDrawsWithoutJapaneseFonts_data()
{
    QTest::addColumn<QStringList>("fontDirs");
    QTest::newRow("no font at all") << QStringList{"empty"};
    const QString latin = "/usr/share/fonts/truetype/dejavu";
    if (QDir(latin).exists())
        QTest::newRow("latin fonts only") << QStringList{latin};
}

void TestBadConditions::startsAndDrawsWithoutJapaneseFonts()
{
    QFETCH(QStringList, fontDirs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkdir("empty");
    for (QString& fontDir : fontDirs)
        if (QDir::isRelativePath(fontDir))
            fontDir = dir.filePath(fontDir);
    QProcessEnvironment env;
    env.insert("FONTCONFIG_FILE", writeFontConfig(dir, fontDirs));

    XSession x;
    QString why;
    QVERIFY2(x.start(VELMORA_BINARY, &why, env), qPrintable(why));
    for (auto key : keys("ｙ= － ２ 分の ３ χ グラフ"))
        x.click(keyCentre(key));
    const QImage shot = x.settledScreenshot();
    QCOMPARE(shot.size(), QSize(735, 485));
    // The grid's y axis and the red line of y = -1.5x, near (2, -3).
    QCOMPARE(shot.pixel(8 + 233, 8 + 12) & 0xffffff, 0x000000u);
    QCOMPARE(shot.pixel(8 + 280, 8 + 303) & 0xffffff, 0xff0000u);
    QCOMPARE(shot.pixel(600, 12) & 0xffffff, 0xff8000u);

    x.close();
    QVERIFY(x.app().waitForFinished(10000));
    QCOMPARE(x.app().exitStatus(), QProcess::NormalExit);
    QCOMPARE(x.app().exitCode(), 0);
}

void TestBadConditions::noDisplayIsOneLineAndAnError_data()
{
    QTest::addColumn<QString>("display");  // empty: DISPLAY not set
    QTest::addColumn<QString>("says");
    QTest::newRow("DISPLAY not set") << "" << "velmora: cannot open a display: DISPLAY is not set";
    // A display number nothing listens on.
    int number = 4999;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)))
        --number;
    QTest::newRow("nothing at DISPLAY") << QString(":%1").arg(number)
                                        << QString("velmora: cannot open the display \":%1\"").arg(number);
}

void TestBadConditions::noDisplayIsOneLineAndAnError()
{
    QFETCH(QString, display);
    QFETCH(QString, says);
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    if (!display.isEmpty())
        env.insert("DISPLAY", display);

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(VELMORA_BINARY, {});
    QVERIFY(app.waitForFinished(15000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);  // no abort, no core dump
    QCOMPARE(app.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(app.readAllStandardError()).trimmed(), says);
}

QTEST_GUILESS_MAIN(TestBadConditions)
#include "test_badconditions.moc"
