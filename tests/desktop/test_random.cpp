// Long random key sequences through the whole window, each key checked
// against a model of the keypad written from the rules of the keys, not
// from the program's code: the stage, the status line, which cells show and
// what they say, and what every key does to the picture.
//
// The seed is printed with every failure; replay one with
//   VELMORA_SEED=<seed> tests/test_random
#include "keysequence.h"
#include "plotfixture.h"
#include "windowcells.h"
#include "desktop/mainwindow.h"
#include "desktop/plotarea.h"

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

// What the pupil should see, from the rules of the keys.
struct Model {
    int step = 0;
    bool sign = false;
    std::optional<int> coefficient;  // a digit keyed after "ｙ="
    std::optional<int> denominator;  // set by "分の"
    std::optional<int> numerator;    // keyed after "分の"
    int lastDigit = 1;               // bunshi
    // Texts the denominator and numerator cells keep while hidden.
    QString denominatorText = "－", numeratorText = "－";

    void press(Key key)
    {
        const int k = static_cast<int>(key);
        if (key == Key::YEquals) {
            *this = Model{1, false, {}, {}, {}, 1, denominatorText, numeratorText};
        } else if (key == Key::Clear) {
            *this = Model{0, false, {}, {}, {}, 1, denominatorText, numeratorText};
        } else if (key == Key::Minus && step == 1) {
            sign = true;
            step = 2;
        } else if (k >= 2 && k <= 9 && (step == 1 || step == 2)) {
            coefficient = lastDigit = k;
            step = 3;
        } else if (k >= 1 && k <= 9 && step == 4) {
            numerator = lastDigit = k;
            numeratorText = QString::number(k);
            step = 5;
        } else if (key == Key::Bunno && step == 3) {
            denominator = coefficient;
            denominatorText = QString::number(*coefficient);
            lastDigit = 1;
            step = 4;
        } else if (key == Key::Chi && step >= 1) {
            step = 6;
        }
    }

    QString status() const
    {
        return QString("step:%1  flag:%2  bunshi:%3  bunbo:%4")
            .arg(step)
            .arg(denominator ? 1 : 0)
            .arg(lastDigit)
            .arg(denominator ? *denominator : 1);
    }

    // "text" when shown, "(text)" when hidden; hidden texts not checked
    // except where the rules say what they keep.
    QStringList cells() const
    {
        auto shown = [](bool visible, const QString& text) { return visible ? text : "(" + text + ")"; };
        const QString coefficientText = denominator ? "－" : coefficient ? QString::number(*coefficient) : "";
        return {shown(step >= 1, " ｙ = "),
                shown(sign, "-"),
                shown(coefficient.has_value(), coefficientText),
                shown(denominator.has_value(), denominatorText),
                shown(numerator.has_value(), numeratorText),
                shown(step == 6, "χ")};
    }

    // The slope of the finished equation: a numerator nobody can see is 0.
    double slope() const
    {
        double a = 1;
        if (denominator)
            a = (numerator ? *numerator : 0) / static_cast<double>(*denominator);
        else if (coefficient)
            a = *coefficient;
        return sign ? -a : a;
    }
};

}  // namespace

class TestRandom : public QObject {
    Q_OBJECT
private slots:
    void randomKeySequences();
};

void TestRandom::randomKeySequences()
{
    const quint32 seed = qEnvironmentVariableIsSet("VELMORA_SEED")
                             ? qEnvironmentVariable("VELMORA_SEED").toUInt()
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
            // "消す" and "ｙ=" less often, so equations get finished and
            // lines pile up on the grid.
            int k = random.bounded(1, 16);
            if ((k == 13 || k == 10) && random.bounded(4) != 0)
                k = 14 + random.bounded(2);
            const Key key = static_cast<Key>(k);
            const QImage before = form.plotArea().picture();
            const Model previous = model;

            buttons[k]->click();
            model.press(key);

            const auto where = QString("seed %1, sequence %2, key %3 (Command%4)").arg(seed).arg(sequence).arg(i).arg(k);
            QVERIFY2(model.step >= 0 && model.step <= 6, qPrintable(where));
            QVERIFY2(status->text() == model.status() + (key == Key::Clear ? "clear" : ""),
                     qPrintable(where + ": status " + status->text() + ", expected " + model.status()));
            QVERIFY2(testing::cells(form) == model.cells(),
                     qPrintable(where + ": cells " + testing::cells(form).join('|') + ", expected " + model.cells().join('|')));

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
