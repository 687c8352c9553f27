// What the browser tests expect, from the desktop edition and from the
// keypad model, for the page to be compared with:
//
//   web_expect picture RATIO FILE KEYS... [, FILE KEYS...]...
//       clicks the keys (1..15, as Command1..Command15) in a new desktop
//       window at that device pixel ratio and writes its stored picture to
//       FILE, RGBA row by row; prints the side in pixels. Each "," starts
//       another window. Among the keys, "undo", "redo" and "points" choose
//       the menu's ひとつ戻す, やり直す and 点を打つ.
//   web_expect raster RATIO FILE KEYS... [, FILE KEYS...]...
//       the same from the core's lesson alone, at any ratio (a full screen's).
//   web_expect random SEED SEQUENCES KEYS
//       the random key sequences of the desktop's random test for a seed,
//       with what the model says a pupil sees after each key (JSON).
#include "core/lesson.h"
#include "desktop/mainwindow.h"
#include "desktop/plotarea.h"
#include "keypadmodel.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The menu's steps named among the keys.
std::optional<classroom::Action> actionNamed(const QString& name)
{
    if (name == "undo")
        return classroom::Action::TakeBack;
    if (name == "redo")
        return classroom::Action::DrawAgain;
    if (name == "points")
        return classroom::Action::Points;
    return std::nullopt;
}

int picture(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    qputenv("QT_SCALE_FACTOR", argv[2]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of its own, and none kept from one window to the next.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    for (int i = 3; i < argc; ++i) {
        desktop::MainWindow form;
        QFile out(argv[i]);
        for (++i; i < argc && QString(argv[i]) != ","; ++i) {
            if (const auto action = actionNamed(argv[i]))
                form.run(*action);
            else
                form.findChild<QPushButton*>(QString("Command%1").arg(argv[i]))->click();
        }
        const QImage image = form.plotArea().picture().convertToFormat(QImage::Format_RGBA8888);
        form.setPoints(false);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (int y = 0; y < image.height(); ++y)
            out.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
        std::printf("%d\n", image.width());
    }
    return 0;
}

int raster(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const double ratio = QString(argv[2]).toDouble();
    for (int i = 3; i < argc; ++i) {
        lesson::Lesson lesson(ratio);
        QFile out(argv[i]);
        for (++i; i < argc && QString(argv[i]) != ","; ++i) {
            const auto action = actionNamed(argv[i]);
            if (!action)
                lesson.press(static_cast<equation::Key>(QString(argv[i]).toInt()));
            else if (*action == classroom::Action::TakeBack)
                lesson.takeBack();
            else if (*action == classroom::Action::DrawAgain)
                lesson.drawAgain();
            else
                lesson.showPoints(!lesson.pointsShown());
        }
        const plot::Raster& pixels = lesson.picture().raster();
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<qint64>(pixels.bytes()));
        std::printf("%d\n", pixels.side());
    }
    return 0;
}

QString hex(unsigned rgb)
{
    return QString("%1").arg(rgb, 6, 16, QChar('0'));
}

// The device pixel a drawing coordinate lands on, at ratio 1.
int pixelOf(double units)
{
    return static_cast<int>(std::lround(units * plot::pixelsPerUnit));
}

int random(char** argv)
{
    using equation::Key;
    QRandomGenerator random(QString(argv[2]).toUInt());
    const int sequences = QString(argv[3]).toInt(), keys = QString(argv[4]).toInt();
    const int origin = pixelOf(10);

    QJsonArray all;
    for (int s = 0; s < sequences; ++s) {
        testing::KeypadModel model;
        unsigned originColour = 0x000000;  // the axes cross there
        QJsonArray pressed, expected;
        for (int i = 0; i < keys; ++i) {
            const Key key = testing::randomKey(random);
            const testing::KeypadModel previous = model;
            model.press(key);
            // After a line, a point of it away from the origin shows its
            // colour too.
            QJsonArray press{static_cast<int>(key)};
            QString probe;
            if (key == Key::Clear) {
                originColour = 0x000000;
            } else if (key == Key::Graph && previous.step == 6) {
                const double a = previous.slope();
                originColour = a > 0 ? 0x0000ff : a < 0 ? 0xff0000 : 0x000000;
                const double t = std::abs(a) > 1 ? 5 / std::abs(a) : 5;
                press << pixelOf(10 + t) << pixelOf(10 - a * t);
                probe = hex(originColour);
            }
            pressed << press;
            expected << model.status() + (key == Key::Clear ? "clear" : "") + "|" + model.cells().join('|') + "|" +
                            hex(originColour) + "|" + probe;
        }
        all << QJsonObject{{"keys", pressed}, {"expect", expected}};
    }
    const QJsonObject result{{"origin", origin}, {"sequences", all}};
    const QByteArray json = QJsonDocument(result).toJson(QJsonDocument::Compact);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const QString command = argc > 1 ? argv[1] : "";
    if (command == "picture")
        return picture(argc, argv);
    if (command == "raster")
        return raster(argc, argv);
    if (command == "random" && argc == 5)
        return random(argv);
    std::fprintf(stderr, "usage: web_expect picture|raster RATIO FILE KEYS... | random SEED SEQUENCES KEYS\n");
    return 2;
}
