#include "app/VaultUi.h"

#include "app/LoginDialog.h"
#include "support/AutoCursor.h"
#include "support/DialogHooks.h"
#include "support/SystemUtils.h"
#include "vault/QVLData.h"

namespace VaultUi {

void install()
{
    LoginDialog::install();
    QVLData::setFileChooser([](const QVLInteraction::FileRequest& request) {
        QWidget* parent = SystemUtils::FindDialogParent(nullptr);
        if (request.save) {
            return DialogHooks::getSaveFileName(parent, request.caption, request.start, request.filter, nullptr,
                                                QFileDialog::Options());
        }
        return DialogHooks::getOpenFileName(parent, request.caption, request.start, request.filter, nullptr,
                                            QFileDialog::Options());
    });
    QVLData::setBusyIndicator([] { return std::make_shared<AutoCursor>(); });
}

} // namespace VaultUi
