#include "LoginDialog.h"

#include "QVLData.h"
#include "QVLPageOpera.h"
#include "XPopupDialog.h"

namespace LoginDialog {

void install()
{
    QVLData::setLoginDialogRunner([](const QString& pageUrl) {
        XPopupDialog dialog(nullptr, new QVLPageOpera(&QVLData::instance()));
        return dialog.exec(pageUrl) == 1;
    });
}

} // namespace LoginDialog
