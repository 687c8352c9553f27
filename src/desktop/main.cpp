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
    // The desktop entry's 「画面いっぱいに表示」 starts in the full-screen view.
    if (QApplication::arguments().contains(QStringLiteral("--fullscreen")))
        window.setFullScreenView(true);
    desktop::opened();
    return QApplication::exec();
}
