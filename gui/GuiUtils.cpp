#include "gui/GuiUtils.h"

#include "support/AppConstants.h"

#include <QApplication>
#include <QWidget>

namespace GuiUtils {

QWidget* ActiveWidget()
{
    if (QWidget* w = QApplication::activeModalWidget()) {
        return w;
    }
    if (QWidget* w = QApplication::activePopupWidget()) {
        return w;
    }
    return QApplication::activeWindow();
}

QWidget* FindDialogParent(QWidget* w)
{
    if (w) {
        return w;
    }
    if (QWidget* active = ActiveWidget()) {
        return active;
    }
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (!top->isHidden()) {
            return top;
        }
    }
    return nullptr;
}

QWidget* FindActiveParent()
{
    if (QWidget* active = ActiveWidget()) {
        return active;
    }
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (!top->isHidden() || top->objectName().contains(AppConstants::kMainWindowMarker)) {
            return top;
        }
    }
    return nullptr;
}

} // namespace GuiUtils
