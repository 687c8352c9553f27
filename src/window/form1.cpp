#include "form1.h"

#include "controls.h"
#include "plot/fonts.h"
#include "plot/graph.h"
#include "plot/plotarea.h"
#include "plot/units.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>

// The icon is a resource of this static library; nothing refers to it, so
// without this the linker would leave it out of the program.
static void initResources()
{
    Q_INIT_RESOURCE(velmora);
}

namespace window {

namespace {

QFont fontOf(const Control& control)
{
    switch (control.font) {
    case Font::UiGothic: return fonts::font(fonts::uiGothic, control.points);
    case Font::Gothic: return fonts::font(fonts::gothic, control.points);
    case Font::Default: break;
    }
    return {};
}

// Read as PNG by name: left to guess the format, Qt would load every
// image plugin (and the JPEG library) at start-up for one small icon.
QIcon windowIcon32()
{
    QImageReader reader(":/icons/velmora-32.png", "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

// Fixed colours, whatever the desktop theme: a dark theme must not turn the
// panel or the window dark in front of the class.
void paintOpaque(QWidget* widget, QRgb background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8(title));
    initResources();
    setWindowIcon(windowIcon32());
    setFixedSize(units::pixels(11025), units::pixels(7275));
    paintOpaque(this, windowColor);

    buildControls();

    // Start-up: the grid first, then the keypad, whose start writes the status.
    picture_->drawGrid();
    keypad_.startUp();
    mirrorModel();
}

void Form1::buildControls()
{
    QWidget* previousInFocusChain = nullptr;
    std::array<QWidget*, 16> focusOrder{};  // Picture1, then Command1..Command15

    for (const Control& control : controls()) {
        QWidget* widget = nullptr;
        const QString text = QString::fromUtf8(control.text);
        switch (control.kind) {
        case Kind::PlotArea:
            widget = picture_ = new plot::PlotArea(this);
            focusOrder[0] = widget;
            break;
        case Kind::Label: {
            auto* label = new QLabel(text, this);
            if (control.look == Look::Cell || control.look == Look::CellLeft || control.look == Look::Panel) {
                paintOpaque(label, panelColor);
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
        widget->setGeometry(units::pixelRect(control.left, control.top, control.width, control.height));
        if (control.font != Font::Default)
            widget->setFont(fontOf(control));
    }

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

void Form1::press(equation::Key key)
{
    using equation::Key;
    if (key == Key::Graph)
        plot::drawGraph(*picture_, keypad_);
    keypad_.press(key);
    if (key == Key::Clear)
        picture_->reset();
    mirrorModel();
}

void Form1::mirrorModel()
{
    for (int i = 0; i < equation::cellCount; ++i) {
        const auto& cell = keypad_.cell(static_cast<equation::CellId>(i + 1));
        cells_[i]->setText(QString::fromStdString(cell.text));
        cells_[i]->setHidden(!cell.visible);
    }
    status_->setText(QString::fromStdString(keypad_.status()));
    const auto spoken = QString::fromStdString(equation::spokenForm(keypad_));
    panel_->setAccessibleName(spoken.isEmpty() ? QStringLiteral("式") : QStringLiteral("式 ") + spoken);
}

}  // namespace window
