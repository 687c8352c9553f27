// The window as the program draws it with no display at all (Qt's offscreen
// platform), after a sequence of keys, at a scale: what a real window in an
// X server must come to show, pixel for pixel, with the same fonts. A
// reference no screenshot can catch half-way.
//
//   windowpicture SCALE [KEY...]    KEY: 1..15 for Command1..Command15
//
// writes the window's picture to standard output as PNG.
#include "desktop/mainwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QPushButton>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: windowpicture SCALE [KEY...]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", argv[1]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    desktop::MainWindow form;
    form.show();
    for (int i = 2; i < argc; ++i)
        form.findChild<QPushButton*>(QString("Command%1").arg(argv[i]))->click();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!form.grab().toImage().save(&png, "PNG"))
        return 1;
    return std::fwrite(png.data().constData(), 1, png.size(), stdout) == static_cast<size_t>(png.size()) ? 0 : 1;
}
