#include "app/LoginDialog.h"

#include "appapi/QVLPageOpera.h"
#include "appapi/XPopupDialog.h"
#include "vault/QVLData.h"

namespace LoginDialog {

void install()
{
    QVLData::setLoginDialogRunner([](const QString& pageUrl) {
        XPopupDialog dialog(nullptr, new QVLPageOpera(&QVLData::instance()));
        return dialog.exec(pageUrl) == 1;
    });
}

} // namespace LoginDialog
