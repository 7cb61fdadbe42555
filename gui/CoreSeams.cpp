#include "gui/CoreSeams.h"

#include "gui/DialogHooks.h"
#include "support/KAZLng.h"

namespace CoreSeams {

void install()
{
    KAZLng::setLoadFailureNotice([](const QString& title, const QString& text) {
        DialogHooks::message(nullptr, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
    });
}

} // namespace CoreSeams
