#pragma once

#include <QImage>
#include <QString>

// Images as data URLs ("data:image/png;base64,...") for the pages.
namespace ImageDataUrl {

// The image format a name speaks of, searched anywhere in the lower-cased
// name in this order: png, jpeg/jpg, gif, bmp; "" for none.
QString ImageFormatFromName(const QString& name);
// The file as a data URL, "" when it cannot be read.
QString ImageFileToDataUrl(const QString& path);
// The image a data URL holds (a text without a comma is taken as Base64 as a
// whole); a null image when it does not decode.
QImage DataUrlToImage(const QString& text);

} // namespace ImageDataUrl
