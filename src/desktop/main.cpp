#include "mainwindow.h"
#include "startup.h"

int main(int argc, char* argv[])
{
    const auto app = desktop::openApplication(argc, argv);
    QApplication::setApplicationName("velmora");
    QApplication::setApplicationVersion(VELMORA_VERSION);
    QApplication::setDesktopFileName(VELMORA_APP_ID);

    desktop::MainWindow window;
    window.show();
    desktop::opened();
    return QApplication::exec();
}
