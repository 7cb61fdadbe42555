// Draws ui/images/menu/home.png and exit.png (32 x 32). Build: g++ -fPIC drawicons.cpp $(pkg-config --cflags --libs
// Qt5Gui); run: QT_QPA_PLATFORM=offscreen ./a.out ui/images/menu
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

static QImage canvas()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argv[1];
    const QColor ink(0x3d, 0x44, 0x54), accent(0x2f, 0x6f, 0xed);
    { // home: roof and house body
        QImage img = canvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ink, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath roof;
        roof.moveTo(4, 15);
        roof.lineTo(16, 4.5);
        roof.lineTo(28, 15);
        p.drawPath(roof);
        QPainterPath body;
        body.moveTo(8, 12.5);
        body.lineTo(8, 27);
        body.lineTo(24, 27);
        body.lineTo(24, 12.5);
        p.drawPath(body);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(13.5, 18, 5, 9), 1, 1);
        p.end();
        img.save(out + "/home.png");
    }
    { // exit: a door frame and an arrow leaving it
        QImage img = canvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ink, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath door;
        door.moveTo(18, 5);
        door.lineTo(27, 5);
        door.lineTo(27, 27);
        door.lineTo(18, 27);
        p.drawPath(door);
        QPen arrow(QColor(0xcc, 0x3b, 0x3b), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(arrow);
        p.drawLine(QPointF(20.5, 16), QPointF(5, 16));
        QPainterPath head;
        head.moveTo(10.5, 10.5);
        head.lineTo(5, 16);
        head.lineTo(10.5, 21.5);
        p.drawPath(head);
        p.end();
        img.save(out + "/exit.png");
    }
    return 0;
}
