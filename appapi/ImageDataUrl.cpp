#include "appapi/ImageDataUrl.h"

#include "gui/AutoCursor.h"

#include <QFile>

namespace ImageDataUrl {

QString ImageFormatFromName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("png"))) {
        return QStringLiteral("PNG");
    }
    if (lower.contains(QLatin1String("jpeg")) || lower.contains(QLatin1String("jpg"))) {
        return QStringLiteral("JPEG");
    }
    if (lower.contains(QLatin1String("gif"))) {
        return QStringLiteral("GIF");
    }
    if (lower.contains(QLatin1String("bmp"))) {
        return QStringLiteral("BMP");
    }
    return QString();
}

QString ImageFileToDataUrl(const QString& path)
{
    AutoCursor wait;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QStringLiteral("data:image/") + ImageFormatFromName(file.fileName()).toLower() + QStringLiteral(";base64,")
        + QString::fromLatin1(file.readAll().toBase64());
}

QImage DataUrlToImage(const QString& text)
{
    AutoCursor wait;
    const int comma = text.indexOf(QLatin1Char(','));
    const QString format = comma < 0 ? QString() : ImageFormatFromName(text.left(comma));
    const QByteArray bytes = QByteArray::fromBase64(text.mid(comma + 1).toLatin1());
    QImage image;
    const QByteArray formatName = format.toLatin1();
    image.loadFromData(bytes, formatName.isEmpty() ? nullptr : formatName.constData());
    return image;
}

} // namespace ImageDataUrl
