// What a school PC can throw at the program: no Japanese font, no font at
// all, no display. It starts and draws where it can, and says in one line
// why it cannot where it cannot; it never crashes.
#include "keysequence.h"
#include "xsession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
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
    void displayLostWhileOpening();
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
    // The grid's y axis and the red line of y = -1.5x, near (2, -3); the
    // panel.
    const auto drawn = [](const QImage& shot) {
        return (shot.pixel(8 + 233, 8 + 12) & 0xffffff) == 0x000000u &&
               (shot.pixel(8 + 280, 8 + 303) & 0xffffff) == 0xff0000u && (shot.pixel(600, 12) & 0xffffff) == 0xff8000u;
    };
    const QImage shot = x.screenshotWhen(drawn);
    QCOMPARE(shot.size(), QSize(735, 485));
    QVERIFY2(drawn(shot), "no grid, red line or panel");

    x.close();
    QVERIFY(x.app().waitForFinished(10000));
    QCOMPARE(x.app().exitStatus(), QProcess::NormalExit);
    QCOMPARE(x.app().exitCode(), 0);
}

void TestBadConditions::noDisplayIsOneLineAndAnError_data()
{
    QTest::addColumn<QStringList>("environment");  // DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM unset first
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");  // the whole of standard error, a pattern
    // Display numbers nothing listens on.
    int number = 4999;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)))
        --number;
    int other = number - 1;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(other)))
        --other;
    const QString nothing = QString(":%1").arg(number), nothingElse = QString(":%1").arg(other);
    auto exactly = [](const QString& line) { return "^" + QRegularExpression::escape(line) + "$"; };

    QTest::newRow("DISPLAY not set") << QStringList{} << QStringList{}
                                     << exactly("velmora: cannot open a display: DISPLAY is not set");
    QTest::newRow("nothing at DISPLAY") << QStringList{"DISPLAY=" + nothing} << QStringList{}
                                        << exactly("velmora: cannot open the display \"" + nothing + "\"");
    // The display named on the command line is the one that failed.
    QTest::newRow("-display, DISPLAY set") << QStringList{"DISPLAY=" + nothingElse} << QStringList{"-display", nothing}
                                           << exactly("velmora: cannot open the display \"" + nothing + "\"");
    QTest::newRow("-display, DISPLAY not set") << QStringList{} << QStringList{"-display", nothing}
                                               << exactly("velmora: cannot open the display \"" + nothing + "\"");
    QTest::newRow("unknown platform")
        << QStringList{} << QStringList{"-platform", "nosuch"}
        << "^velmora: there is no platform plugin \"nosuch\" \\(there are: [^\\n]*xcb[^\\n]*\\)$";
    QTest::newRow("no Wayland compositor")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=velmora-test-nothing"} << QStringList{}
        << exactly("velmora: cannot open the Wayland display \"velmora-test-nothing\": No such file or directory");
    QTest::newRow("neither Wayland nor X")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=velmora-test-nothing"} << QStringList{}
        << exactly("velmora: cannot open the Wayland display \"velmora-test-nothing\": No such file or directory; "
                   "cannot open a display: DISPLAY is not set");
}

void TestBadConditions::noDisplayIsOneLineAndAnError()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QTemporaryDir runtime;  // where Wayland looks for its compositor's socket
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    for (const QString& variable : environment)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(VELMORA_BINARY, arguments);
    QVERIFY(app.waitForFinished(15000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);  // no abort, no core dump
    QCOMPARE(app.exitCode(), 1);
    const QString said = QString::fromUtf8(app.readAllStandardError()).trimmed();
    QVERIFY2(QRegularExpression(says).match(said).hasMatch(), qPrintable(said));
}

// The X server going away while the program opens its window, or just
// after: at every moment, one line naming the display and status 1; no
// crash, no core dump, no advice to reinstall.
void TestBadConditions::displayLostWhileOpening()
{
    QTemporaryDir runtime;  // as a desktop session has: Qt would warn of its absence
    for (int step = 0; step < 24; ++step) {
        XSession x;
        QString why;
        QVERIFY2(x.startServer(&why), qPrintable(why));
        auto env = x.environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(VELMORA_BINARY, {});
        QVERIFY(app.waitForStarted(5000));
        // The moment the server goes: what is being tried, not a wait.
        QTest::qWait(step * 5);
        x.stopServer();
        const QString moment = QString("after %1 ms: ").arg(step * 5);
        QVERIFY2(app.waitForFinished(15000), qPrintable(moment + "still running 15 s after the display went"));
        const QString said = QString::fromUtf8(app.readAllStandardError()).trimmed();
        QVERIFY2(app.exitStatus() == QProcess::NormalExit, qPrintable(moment + "crashed; " + said));
        QVERIFY2(app.exitCode() == 1, qPrintable(moment + QString("status %1; ").arg(app.exitCode()) + said));
        const QString display = x.environment().value("DISPLAY");
        QVERIFY2(!said.contains('\n') && said.startsWith("velmora: ") && said.contains('"' + display + '"'),
                 qPrintable(moment + said));
    }
}

QTEST_GUILESS_MAIN(TestBadConditions)
#include "test_badconditions.moc"
