#pragma once

#include <QString>

// The icon of imported records: the program's logo at 48 x 48 in a PNG of
// seven colours with transparency (about 300 bytes: every imported record
// stores its own copy), compiled in from ui/images/logo48.png, which
// scripts/uipreview/drawdefaulticon.cpp draws.
namespace QVLDefaultIcon {

// "data:image/png;base64," followed by the image's Base64 text.
const QString& dataUrl();

} // namespace QVLDefaultIcon
