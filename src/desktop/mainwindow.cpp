#include "mainwindow.h"

#include "core/classroom.h"
#include "core/layout.h"
#include "core/speech.h"
#include "core/units.h"
#include "fonts.h"
#include "plotarea.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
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
#include <QStandardPaths>
#include <QWindow>

namespace desktop {

namespace {

using layout::Control;
using layout::Kind;
using layout::Look;

QFont fontOf(const Control& control, double scale = 1)
{
    return fonts::font(control.font, control.points * scale);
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

// A setting is stored only while it is on.
void remember(const char* key, bool on)
{
    auto stored = settings();
    if (on)
        stored.setValue(key, true);
    else
        stored.remove(key);
}

constexpr const char* lineLabelsKey = "lineLabels";
constexpr const char* pointsKey = "points";
constexpr double menuPoints = 12;

// A keyboard key as a browser names it (KeyboardEvent.key), the names the
// core's rules use: "Enter", "F11", "c", "X", "=", "1".
std::string keyNameOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "Enter";
    case Qt::Key_Delete: return "Delete";
    case Qt::Key_Escape: return "Escape";
    case Qt::Key_Backspace: return "Backspace";
    case Qt::Key_F11: return "F11";
    default: break;
    }
    // A letter by its key: with Ctrl its text is a control character.
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        const char letter = static_cast<char>('a' + (event.key() - Qt::Key_A));
        return std::string(1, event.modifiers() & Qt::ShiftModifier ? letter - 'a' + 'A' : letter);
    }
    const QString text = event.text();
    return text.size() == 1 && text[0].isPrint() ? text.toStdString() : std::string();
}

classroom::Modifiers modifiersOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers();
    return {held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
            held.testFlag(Qt::MetaModifier)};
}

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
    if (settings().value(pointsKey, false).toBool())
        setPoints(true);
}

void MainWindow::buildControls()
{
    for (const Control& control : layout::controls()) {
        QWidget* widget = nullptr;
        const QString text = QString::fromUtf8(control.text);
        switch (control.kind) {
        case Kind::PlotArea:
            widget = picture_ = new PlotArea(lesson_, this);
            widget->setAccessibleName(QString::fromUtf8(control.spoken));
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
    for (const Control* control : layout::focusOrder()) {
        auto* widget = findChild<QWidget*>(control->name, Qt::FindDirectChildrenOnly);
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
    menu_->setFont(fonts::font(layout::Font::UiGothic, menuPoints));
    for (const classroom::MenuItem& item : classroom::menu()) {
        QAction* action = menu_->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(item.name);
        action->setCheckable(item.checkable);
        action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
        action->setShortcutVisibleInContextMenu(true);
        // The window's own key handling answers the keys, in every view.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, what = item.action] { run(what); });
        connect(menu_, &QMenu::aboutToShow, action, [this, action, what = item.action] {
            action->setEnabled(classroom::enabled(what, lesson_));
            if (action->isCheckable())
                action->setChecked(isOn(what));
        });
    }
}

void MainWindow::run(classroom::Action action)
{
    switch (action) {
    case classroom::Action::TakeBack: showChanges(lesson_.takeBack()); break;
    case classroom::Action::DrawAgain: showChanges(lesson_.drawAgain()); break;
    case classroom::Action::Copy: copyGraph(); break;
    case classroom::Action::Save: saveGraph(); break;
    case classroom::Action::FullScreen: setFullScreenView(!fullScreenView_); break;
    case classroom::Action::LineLabels: setLineLabels(!picture_->labelsShown()); break;
    case classroom::Action::Points: setPoints(!lesson_.pointsShown()); break;
    }
}

bool MainWindow::isOn(classroom::Action action) const
{
    switch (action) {
    case classroom::Action::FullScreen: return fullScreenView_;
    case classroom::Action::LineLabels: return picture_->labelsShown();
    case classroom::Action::Points: return lesson_.pointsShown();
    default: return false;
    }
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    using Kind = classroom::Command::Kind;
    const classroom::Command command = classroom::commandFor(keyNameOf(*event), modifiersOf(*event), fullScreenView_);
    switch (command.kind) {
    case Kind::Run:
        if (!event->isAutoRepeat())
            run(command.action);
        break;
    case Kind::LeaveFullScreen: setFullScreenView(false); break;
    case Kind::Press:
        // Pressed once however long it is held, and shown pressed meanwhile.
        if (!event->isAutoRepeat()) {
            QPushButton* button = keys_[static_cast<int>(command.key)];
            button->setDown(true);
            heldKeys_.insert(physicalKey(*event), button);
            press(command.key);
        }
        break;
    case Kind::Nothing: QWidget::keyPressEvent(event); break;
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
    menu_->setFont(fonts::font(layout::Font::UiGothic, menuPoints * scale));
}

void MainWindow::setLineLabels(bool on)
{
    picture_->setLabelsShown(on);
    remember(lineLabelsKey, on);
}

void MainWindow::setPoints(bool on)
{
    showChanges(lesson_.showPoints(on));
    remember(pointsKey, on);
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

QString MainWindow::proposedSavePath(const QDateTime& when)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QDate day = when.date();
    const QTime time = when.time();
    return QDir(folder).filePath(QString::fromStdString(
        classroom::savedFileName(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second())));
}

void MainWindow::saveGraph()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QString::fromUtf8(classroom::menuItem(classroom::Action::Save).caption),
                                     proposedSavePath(QDateTime::currentDateTime()), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty())
        saveGraphTo(path);
}

bool MainWindow::saveGraphTo(const QString& path)
{
    const bool saved = graphImage().save(path, "PNG");
    if (!saved)
        picture_->showMessage(QString::fromUtf8(classroom::saveFailed));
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
    showChanges(lesson_.press(key));
    showCells();
}

void MainWindow::showChanges(const lesson::Changes& changes)
{
    picture_->showChanges(changes.dirty);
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
    panel_->setAccessibleName(QString::fromStdString(speech::panelName(keypad)));
}

}  // namespace desktop
