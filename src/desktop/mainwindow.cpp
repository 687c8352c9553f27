#include "mainwindow.h"

#include "core/controls.h"
#include "core/units.h"
#include "fonts.h"
#include "plotarea.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace desktop {

namespace {

using layout::Control;
using layout::Kind;
using layout::Look;

QFont fontOf(const Control& control)
{
    switch (control.font) {
    case layout::Font::UiGothic: return fonts::font(fonts::uiGothic, control.points);
    case layout::Font::Gothic: return fonts::font(fonts::gothic, control.points);
    case layout::Font::Default: break;
    }
    return {};
}

QRect geometryOf(const Control& control)
{
    const auto r = units::pixelRect(control.left, control.top, control.width, control.height);
    return {r.left, r.top, r.width, r.height};
}

// Read as PNG by name: left to guess the format, Qt would load every
// image plugin (and the JPEG library) at start-up for one small icon.
QIcon windowIcon32()
{
    QImageReader reader(":/icons/velmora-32.png", "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

// Everything an equation cell can show. The cells share one placement of
// their text, so the equation keeps one baseline whatever the font.
QStringList cellTexts()
{
    return {QString::fromUtf8(equation::headText), QString::fromUtf8(equation::signText),
            QString::fromUtf8(equation::fractionBar), QString::fromUtf8(equation::variableText),
            QStringLiteral("123456789")};
}

// Fixed colours, whatever the desktop theme: a dark theme must not turn the
// panel or the window dark in front of the class.
void paintOpaque(QWidget* widget, plot::Rgb background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(background));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(layout::textColor));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The window as a screen reader sees it: the controls in sight. The status
// line, written below the window's bottom edge, is left out of the tree
// while it lies there.
class AccessibleForm : public QAccessibleWidget {
public:
    explicit AccessibleForm(QWidget* form) : QAccessibleWidget(form) {}

    int childCount() const override { return inSight().size(); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = inSight();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                      : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? inSight().indexOf(qobject_cast<QWidget*>(child->object())) : -1;
    }

private:
    QList<QWidget*> inSight() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children())
            if (auto* child = qobject_cast<QWidget*>(object);
                child && !child->isWindow() && widget()->rect().intersects(child->geometry()))
                children << child;
        return children;
    }
};

QAccessibleInterface* accessibleForm(const QString& className, QObject* object)
{
    if (className == QLatin1String(MainWindow::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleForm(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      lesson_(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0)
{
    static const bool accessible = (QAccessible::installFactory(accessibleForm), true);
    Q_UNUSED(accessible);
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8(layout::title));
    setWindowIcon(windowIcon32());
    setFixedSize(units::pixels(layout::clientWidthTwips), units::pixels(layout::clientHeightTwips));
    paintOpaque(this, layout::windowColor);

    buildControls();
    showCells();
}

void MainWindow::buildControls()
{
    std::array<QWidget*, 16> focusOrder{};  // Picture1, then Command1..Command15

    for (const Control& control : layout::controls()) {
        QWidget* widget = nullptr;
        const QString text = QString::fromUtf8(control.text);
        switch (control.kind) {
        case Kind::PlotArea:
            widget = picture_ = new PlotArea(lesson_, this);
            focusOrder[0] = widget;
            break;
        case Kind::Label: {
            const bool cell = control.look == Look::Cell || control.look == Look::CellLeft;
            auto* label = cell ? new fonts::FittedLabel(text, cellTexts(), this) : new QLabel(text, this);
            if (cell || control.look == Look::Panel) {
                paintOpaque(label, layout::panelColor);
                label->setAlignment((control.look == Look::CellLeft ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop);
            }
            widget = label;
            break;
        }
        case Kind::Key: {
            auto* key = new QPushButton(text, this);
            key->setAccessibleName(QString::fromUtf8(control.spoken));
            connect(key, &QPushButton::clicked, this, [this, k = control.key] { press(k); });
            focusOrder[static_cast<int>(control.key)] = key;
            widget = key;
            break;
        }
        }
        widget->setObjectName(control.name);
        widget->setGeometry(geometryOf(control));
        if (control.font != layout::Font::Default)
            widget->setFont(fontOf(control));
    }

    QWidget* previousInFocusChain = nullptr;
    for (QWidget* widget : focusOrder) {
        if (previousInFocusChain)
            setTabOrder(previousInFocusChain, widget);
        previousInFocusChain = widget;
    }

    panel_ = findChild<QLabel*>("Label7");
    status_ = findChild<QLabel*>("Label11");
    for (int i = 0; i < equation::cellCount; ++i)
        cells_[i] = findChild<QLabel*>(QString("Label%1").arg(i + 1));
}

bool MainWindow::event(QEvent* event)
{
    // Moved to a screen of another scale (a projector beside the desk), or
    // left on another when its screen went away: Qt keeps the native window
    // at its old size in device pixels. Asking for the fixed size again
    // makes it fit the new scale, so the whole window shows and answers.
    if (event->type() == QEvent::ScreenChangeInternal && windowHandle())
        windowHandle()->resize(size());
    return QWidget::event(event);
}

void MainWindow::press(equation::Key key)
{
    const lesson::Changes changes = lesson_.press(key);
    picture_->showChanges(changes.dirty);
    showCells();
}

void MainWindow::showCells()
{
    const auto& keypad = lesson_.keypad();
    for (int i = 0; i < equation::cellCount; ++i) {
        const auto& cell = keypad.cell(static_cast<equation::CellId>(i + 1));
        // Setting an unchanged text or visibility costs nothing in Qt.
        cells_[i]->setText(QString::fromStdString(cell.text));
        cells_[i]->setHidden(!cell.visible);
    }
    status_->setText(QString::fromStdString(keypad.status()));
    const auto spoken = QString::fromStdString(equation::spokenForm(keypad));
    panel_->setAccessibleName(spoken.isEmpty() ? QStringLiteral("式") : QStringLiteral("式 ") + spoken);
}

}  // namespace desktop
