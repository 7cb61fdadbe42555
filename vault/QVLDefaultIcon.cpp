#include "vault/QVLDefaultIcon.h"

#include "QVLDefaultIconData.h"

#include <QByteArray>

namespace QVLDefaultIcon {

const QString& dataUrl()
{
    static const QString url = QStringLiteral("data:image/png;base64,")
        + QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(kQVLDefaultIconPng),
                                                      int(sizeof(kQVLDefaultIconPng)))
                                  .toBase64());
    return url;
}

} // namespace QVLDefaultIcon
