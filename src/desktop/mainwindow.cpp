#include "mainwindow.h"

#include "core/layout.h"
#include "core/speech.h"
#include "core/units.h"
#include "fonts.h"
#include "plotarea.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace desktop {

namespace {

using layout::Control;
using layout::Kind;
using layout::Look;

QFont fontOf(const Control& control, double scale = 1)
{
    switch (control.font) {
    case layout::Font::UiGothic: return fonts::font(fonts::uiGothic, control.points * scale);
    case layout::Font::Gothic: return fonts::font(fonts::gothic, control.points * scale);
    case layout::Font::Default: break;
    }
    return {};
}

QRect geometryOf(const Control& control, double scale = 1)
{
    const auto r = units::scaledRect(units::pixelRect(control.left, control.top, control.width, control.height), scale);
    return {r.left, r.top, r.width, r.height};
}

QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "velmora", "velmora");
}

constexpr const char* lineLabelsKey = "lineLabels";
constexpr double menuPoints = 12;

// The key on the keyboard, where the platform says which: "=" typed as
// Shift and "-" comes up as "-" when Shift is let go first.
quint64 physicalKey(const QKeyEvent& event)
{
    return event.nativeScanCode() ? (quint64(1) << 32) | event.nativeScanCode() : quint64(event.key());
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
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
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
      lesson_(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0),
      announcer_(this)
{
    static const bool accessible = (QAccessible::installFactory(accessibleForm), true);
    Q_UNUSED(accessible);
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8(layout::title));
    setWindowIcon(windowIcon32());
    setFixedSize(units::pixels(layout::clientWidthTwips), units::pixels(layout::clientHeightTwips));
    paintOpaque(this, layout::windowColor);

    buildControls();
    buildMenu();
    showCells();
    grabGesture(Qt::TapAndHoldGesture);
    if (settings().value(lineLabelsKey, false).toBool())
        setLineLabels(true);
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
            auto* label =
                cell ? new fonts::FittedLabel(text, textfit::fittingOf(control), this) : new QLabel(text, this);
            if (cell || control.look == Look::Panel)
                paintOpaque(label, layout::panelColor);
            widget = label;
            break;
        }
        case Kind::Key: {
            auto* key = new QPushButton(text, this);
            key->setAccessibleName(QString::fromUtf8(control.spoken));
            connect(key, &QPushButton::clicked, this, [this, k = control.key] { press(k); });
            focusOrder[static_cast<int>(control.key)] = key;
            keys_[static_cast<int>(control.key)] = key;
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

void MainWindow::buildMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName("menu");
    menu_->setFont(fonts::font(fonts::uiGothic, menuPoints));
    auto add = [&](const char* name, const char* text, QKeySequence shortcut) {
        QAction* action = menu_->addAction(QString::fromUtf8(text));
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setShortcutVisibleInContextMenu(true);
        // The window's own key handling answers the keys, in every view.
        action->setShortcutContext(Qt::WidgetShortcut);
        return action;
    };
    connect(add("copy", "グラフをコピー", QKeySequence::Copy), &QAction::triggered, this, [this] { copyGraph(); });
    connect(add("save", "グラフを保存", QKeySequence::Save), &QAction::triggered, this, [this] { saveGraph(); });
    QAction* full = add("fullscreen", "画面いっぱいに表示", Qt::Key_F11);
    full->setCheckable(true);
    connect(full, &QAction::triggered, this, [this](bool on) { setFullScreenView(on); });
    QAction* labels = add("labels", "線に式を書く", {});
    labels->setCheckable(true);
    connect(labels, &QAction::triggered, this, [this](bool on) { setLineLabels(on); });
    connect(menu_, &QMenu::aboutToShow, this, [this, full, labels] {
        full->setChecked(fullScreenView_);
        labels->setChecked(picture_->labelsShown());
    });
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_F11 && plain) {
        setFullScreenView(!fullScreenView_);
    } else if (event->key() == Qt::Key_Escape && plain && fullScreenView_) {
        setFullScreenView(false);
    } else if (event->matches(QKeySequence::Copy)) {
        copyGraph();
    } else if (event->matches(QKeySequence::Save)) {
        saveGraph();
    } else if (const auto key = keypadKeyOf(*event)) {
        // Pressed once however long it is held, and shown pressed meanwhile.
        if (!event->isAutoRepeat()) {
            QPushButton* button = keys_[static_cast<int>(*key)];
            button->setDown(true);
            heldKeys_.insert(physicalKey(*event), button);
            press(*key);
        }
    } else {
        QWidget::keyPressEvent(event);
    }
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || !heldKeys_.contains(physicalKey(*event)))
        return QWidget::keyReleaseEvent(event);
    heldKeys_.take(physicalKey(*event))->setDown(false);
}

// The keys held when the keyboard went to another window come up: their
// release will not come here.
void MainWindow::letGoHeldKeys()
{
    for (QPushButton* button : std::as_const(heldKeys_))
        button->setDown(false);
    heldKeys_.clear();
}

void MainWindow::setFullScreenView(bool on)
{
    if (on == fullScreenView_)
        return;
    fullScreenView_ = on;
    if (on) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
        // What a window manager does for a full-screen window, done here
        // too for a screen that has none (a kiosk, a bare X server).
        if (screen())
            setGeometry(screen()->geometry());
    } else {
        showNormal();
        setFixedSize(units::pixels(layout::clientWidthTwips), units::pixels(layout::clientHeightTwips));
    }
    layOut();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void MainWindow::layOut()
{
    const QSize client(units::pixels(layout::clientWidthTwips), units::pixels(layout::clientHeightTwips));
    double scale = 1;
    QPoint origin;
    if (fullScreenView_) {
        const auto fit = units::fit(width(), height(), client.width(), client.height());
        scale = fit.scale;
        origin = QPoint(static_cast<int>(std::lround(fit.left)), static_cast<int>(std::lround(fit.top)));
    }
    if (scale == scale_ && origin == origin_)
        return;
    scale_ = scale;
    origin_ = origin;
    for (const Control& control : layout::controls()) {
        auto* widget = findChild<QWidget*>(control.name, Qt::FindDirectChildrenOnly);
        const QRect geometry = geometryOf(control, scale).translated(origin);
        if (control.kind == Kind::PlotArea)
            picture_->move(geometry.topLeft());  // its size follows its scale
        else
            widget->setGeometry(geometry);
        if (control.font != layout::Font::Default)
            widget->setFont(fontOf(control, scale));
    }
    // Below the window's edge, whatever the screen's shape.
    if (fullScreenView_)
        status_->move(status_->x(), height());
    picture_->setScale(scale);
    // The menu grows with the window: a finger on a whiteboard finds it.
    menu_->setFont(fonts::font(fonts::uiGothic, menuPoints * scale));
}

void MainWindow::setLineLabels(bool on)
{
    picture_->setLabelsShown(on);
    auto stored = settings();
    if (on)
        stored.setValue(lineLabelsKey, true);
    else
        stored.remove(lineLabelsKey);
}

QImage MainWindow::graphImage()
{
    // Drawn apart at the window's own size, whatever the view.
    lesson::Lesson copy = lesson_;
    PlotArea area(copy, this);
    area.hide();
    area.setLabelsShown(picture_->labelsShown());
    return area.grab().toImage();
}

void MainWindow::copyGraph()
{
    QGuiApplication::clipboard()->setImage(graphImage());
}

void MainWindow::saveGraph()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QString::fromUtf8("グラフを保存"),
                                     defaultSavePath(QDateTime::currentDateTime()), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty())
        saveGraphTo(path);
}

bool MainWindow::saveGraphTo(const QString& path)
{
    const bool saved = graphImage().save(path, "PNG");
    if (!saved)
        picture_->showMessage(QString::fromUtf8("グラフを保存できませんでした。"));
    return saved;
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        letGoHeldKeys();
    // A long press on a touch screen opens the menu, as a right click does.
    if (event->type() == QEvent::Gesture) {
        auto* gesture = static_cast<QGestureEvent*>(event)->gesture(Qt::TapAndHoldGesture);
        if (gesture && gesture->state() == Qt::GestureFinished) {
            const QPoint at = static_cast<QTapAndHoldGesture*>(gesture)->position().toPoint();
            // The finger pressed the key it lies on, and the menu takes its
            // lifting: the key is let go here, unclicked.
            if (auto* key = qobject_cast<QPushButton*>(childAt(mapFromGlobal(at))); key && key->isDown()) {
                QMouseEvent letGo(QEvent::MouseButtonRelease, QPointF(-1, -1), key->mapToGlobal(QPointF(-1, -1)),
                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(key, &letGo);
            }
            menu_->popup(at);
            return true;
        }
    }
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
    picture_->showMessage({});
    const lesson::Changes changes = lesson_.press(key);
    picture_->showChanges(changes.dirty);
    showCells();
    announcer_.say(QString::fromStdString(changes.announcement));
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
    const auto spoken = QString::fromStdString(speech::spokenForm(keypad));
    panel_->setAccessibleName(spoken.isEmpty() ? QStringLiteral("式") : QStringLiteral("式 ") + spoken);
}

}  // namespace desktop
