// Long random key sequences through the whole window, each key checked
// against a model of the keypad written from the rules of the keys, not
// from the program's code: the stage, the status line, which cells show and
// what they say, and what every key does to the picture.
//
// The seed is printed with every failure; replay one with
//   VELMORA_SEED=<seed> tests/test_random
#include "desktop/mainwindow.h"
#include "desktop/plotarea.h"
#include "keypadmodel.h"
#include "keysequence.h"
#include "plotfixture.h"
#include "windowcells.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <cmath>
#include <optional>

using equation::Key;

namespace {

constexpr int sequences = 20;
constexpr int keysPerSequence = 5000;
constexpr int fullPictureChecks = 200;  // graphs compared pixel by pixel

using Model = testing::KeypadModel;

}  // namespace

class TestRandom : public QObject {
    Q_OBJECT
private slots:
    void randomKeySequences();
};

void TestRandom::randomKeySequences()
{
    const quint32 seed = qEnvironmentVariableIsSet("VELMORA_SEED") ? qEnvironmentVariable("VELMORA_SEED").toUInt()
                                                                   : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int pictureChecks = 0;
    std::array<int, 3> graphsBySign{};  // negative, zero, positive slopes drawn

    for (int sequence = 0; sequence < sequences; ++sequence) {
        desktop::MainWindow form;
        std::array<QPushButton*, 16> buttons{};
        for (int k = 1; k <= 15; ++k)
            buttons[k] = form.findChild<QPushButton*>(QString("Command%1").arg(k));
        auto* status = form.findChild<QLabel*>("Label11");
        const QImage startUp = form.plotArea().picture();
        const double halfWidth = testing::deviceWidth(startUp, 5) / 2.0 + 1.5;
        Model model;

        for (int i = 0; i < keysPerSequence; ++i) {
            const Key key = testing::randomKey(random);
            const int k = static_cast<int>(key);
            const QImage before = form.plotArea().picture();
            const Model previous = model;

            buttons[k]->click();
            model.press(key);

            const auto where =
                QString("seed %1, sequence %2, key %3 (Command%4)").arg(seed).arg(sequence).arg(i).arg(k);
            QVERIFY2(model.step >= 0 && model.step <= 6, qPrintable(where));
            QVERIFY2(status->text() == model.status() + (key == Key::Clear ? "clear" : ""),
                     qPrintable(where + ": status " + status->text() + ", expected " + model.status()));
            QVERIFY2(testing::cells(form) == model.cells(),
                     qPrintable(where + ": cells " + testing::cells(form).join('|') + ", expected " +
                                model.cells().join('|')));

            const QImage after = form.plotArea().picture();
            if (key == Key::Clear) {
                QVERIFY2(after == startUp, qPrintable(where + ": the start-up picture did not come back"));
            } else if (key == Key::Graph && previous.step == 6) {
                const double a = previous.slope();
                ++graphsBySign[a < 0 ? 0 : a == 0 ? 1 : 2];
                const QRgb colour = a > 0 ? 0x0000ff : a < 0 ? 0xff0000 : 0x000000;
                // The line shows in its colour along its whole visible length.
                for (double u = 0.5; u < 20; u += 0.5) {
                    const double v = 10 - a * (u - 10);
                    if (v < 0.25 || v > 19.75)
                        continue;
                    const QPoint p(testing::pixelOf(after, u), testing::pixelOf(after, v));
                    QVERIFY2(testing::rgb(after.pixel(p)) == colour,
                             qPrintable(where + QString(": no line of slope %1 at u=%2").arg(a).arg(u)));
                }
                // And nothing changed away from it.
                if (pictureChecks++ < fullPictureChecks) {
                    for (int y = 0; y < after.height(); ++y)
                        for (int x = 0; x < after.width(); ++x)
                            if (testing::rgb(after.pixel(x, y)) != testing::rgb(before.pixel(x, y)))
                                QVERIFY2(testing::distanceToGraph(after, {x, y}, a) <= halfWidth,
                                         qPrintable(where + QString(": pixel %1,%2 changed").arg(x).arg(y)));
                }
            } else {
                QVERIFY2(after == before, qPrintable(where + ": the picture changed"));
            }
        }
    }
    // The sequences reached every kind of line.
    for (int drawn : graphsBySign)
        QVERIFY2(drawn > 0, qPrintable(QString("seed %1").arg(seed)));
}

QTEST_MAIN(TestRandom)
#include "test_random.moc"
