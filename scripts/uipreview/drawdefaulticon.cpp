// Draws ui/images/logo48.png, the icon that imported records carry: the program's logo
// (packaging/com.github.quiverlock.Quiverlock.svg) at 48 x 48 on a flat tile, in a palette of seven
// colours (transparent, the tile's blue fading in at its rounded edges, blue fading into white at the
// lock's edges), so that the PNG is about 300 bytes. Every imported record stores it, so its size
// counts once per record. Build: g++ -fPIC drawdefaulticon.cpp $(pkg-config --cflags --libs Qt5Svg
// Qt5Gui); run: QT_QPA_PLATFORM=offscreen ./a.out packaging/com.github.quiverlock.Quiverlock.svg
// ui/images/logo48.png
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

constexpr int kSide = 48;
constexpr int kLevels = 3;

int square(int v)
{
    return v * v;
}

// The palette entry nearest to c: alpha counts double; colour counts only where both are visible.
int nearest(const QVector<QRgb>& palette, QRgb c)
{
    int best = 0;
    int bestDistance = -1;
    for (int k = 0; k < palette.size(); ++k) {
        const QRgb q = palette.at(k);
        int d = 2 * square(qAlpha(c) - qAlpha(q));
        if (qAlpha(c) > 0 && qAlpha(q) > 0) {
            d += square(qRed(c) - qRed(q)) + square(qGreen(c) - qGreen(q)) + square(qBlue(c) - qBlue(q));
        }
        if (bestDistance < 0 || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOGO.svg OUT.png\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    // The logo's gradient tile becomes one flat colour, its middle tone.
    const QColor tile(0x2f, 0x5a, 0xd8);
    QByteArray svg = file.readAll();
    svg.replace("fill=\"url(#tile)\"", "fill=\"" + tile.name().toLatin1() + "\"");
    QSvgRenderer renderer(svg);
    QImage drawn(kSide, kSide, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();

    QVector<QRgb> palette { qRgba(0, 0, 0, 0) };
    for (int i = 1; i <= kLevels; ++i) {
        palette << qRgba(tile.red(), tile.green(), tile.blue(), 255 * i / kLevels);
    }
    for (int i = 1; i <= kLevels; ++i) {
        const auto mix = [i](int c) { return c + ((255 - c) * i + kLevels / 2) / kLevels; };
        palette << qRgb(mix(tile.red()), mix(tile.green()), mix(tile.blue()));
    }
    QImage icon(kSide, kSide, QImage::Format_Indexed8);
    icon.setColorTable(palette);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            icon.setPixel(x, y, uint(nearest(palette, drawn.pixel(x, y))));
        }
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[2]), "PNG");
    writer.setQuality(0); // the strongest compression
    return writer.write(icon) ? 0 : 1;
}
