#include "window/form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("velmora");
    QApplication::setDesktopFileName("org.quindel.velmora");

    window::Form1 form;
    form.show();
    return QApplication::exec();
}
