#include "startup.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace desktop {

namespace {

// Messages from Qt while the application opens: shown once it has opened,
// dropped when it could not, so a failure is one line and not a screenful.
QStringList& heldMessages()
{
    static QStringList messages;
    return messages;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages() << qFormatLogMessage(type, context, message);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool onX = platform.isEmpty() || platform.startsWith(QLatin1String("xcb"));
    if (onX && display.isEmpty())
        std::fprintf(stderr, "velmora: cannot open a display: DISPLAY is not set\n");
    else if (heldMessages().join('\n').contains(QLatin1String("could not connect to display")))
        std::fprintf(stderr, "velmora: cannot open the display \"%s\"\n", display.constData());
    else
        std::fprintf(stderr, "velmora: %s\n", qPrintable(message.section('\n', 0, 0)));
    std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& message : heldMessages())
        std::fprintf(stderr, "%s\n", qPrintable(message));
    heldMessages().clear();
    return app;
}

}  // namespace desktop
