// The floor for start-up: the least a window of this kind does. One
// 735 x 485 widget painting a 468 x 468 image and one push button
// captioned "グラフ" in "MS UI Gothic" 18 pt, so it loads a Japanese font too.
#include "desktop/fonts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

class Floor : public QWidget {
public:
    Floor() : picture_(468, 468, QImage::Format_RGB32)
    {
        picture_.fill(qRgb(255, 255, 128));
        setFixedSize(735, 485);
        setWindowTitle("floor");
        auto* key = new QPushButton(QStringLiteral("グラフ"), this);
        key->setFont(fonts::font(layout::Font::UiGothic, 18));
        key->setGeometry(656, 416, 73, 57);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(8, 8, picture_);
    }

private:
    QImage picture_;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Floor floor;
    floor.show();
    return QApplication::exec();
}
