#pragma once

#include <QString>

// The icon of imported records: the program's 48 x 48 logo (RGBA PNG),
// compiled in from ui/images/logo48.png.
namespace QVLDefaultIcon {

// "data:image/png;base64," followed by the image's Base64 text.
const QString& dataUrl();

} // namespace QVLDefaultIcon
