#include "window/form1.h"
#include "window/startup.h"

int main(int argc, char* argv[])
{
    const auto app = window::openApplication(argc, argv);
    QApplication::setApplicationName("velmora");
    QApplication::setDesktopFileName("org.quindel.velmora");

    window::Form1 form;
    form.show();
    return QApplication::exec();
}
