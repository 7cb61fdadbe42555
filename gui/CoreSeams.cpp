#include "gui/CoreSeams.h"

#include "gui/AutoCursor.h"
#include "gui/DialogHooks.h"
#include "gui/GuiUtils.h"
#include "support/KAZLng.h"
#include "vault/QVLData.h"

namespace CoreSeams {

void install()
{
    QVLData::setFileChooser([](const QVLInteraction::FileRequest& request) {
        QWidget* parent = GuiUtils::FindDialogParent(nullptr);
        if (request.save) {
            return DialogHooks::getSaveFileName(parent, request.caption, request.start, request.filter, nullptr,
                                                QFileDialog::Options());
        }
        return DialogHooks::getOpenFileName(parent, request.caption, request.start, request.filter, nullptr,
                                            QFileDialog::Options());
    });
    QVLData::setBusyIndicator([] { return std::make_shared<AutoCursor>(); });
    KAZLng::setLoadFailureNotice([](const QString& title, const QString& text) {
        DialogHooks::message(nullptr, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
    });
}

} // namespace CoreSeams
