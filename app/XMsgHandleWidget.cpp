#include "app/XMsgHandleWidget.h"

#include "app/XEvent.h"
#include "appapi/XPopupDialog.h"
#include "gui/GuiUtils.h"
#include "support/AppConstants.h"
#include "support/HandOver.h"
#include "support/SystemUtils.h"

#include <QCoreApplication>

XMsgHandleWidget::XMsgHandleWidget(QWidget* owner)
    : QWidget(nullptr)
    , m_owner(owner)
    , m_server(new HandOverServer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(1, 1);
    setWindowTitle(AppConstants::kMsgHandlerName);
    connect(m_server, &HandOverServer::commandLineReceived, this, &XMsgHandleWidget::commandLineReceived);
    m_listening = m_server->listen(AppConstants::kMsgHandlerName);
}

XMsgHandleWidget::~XMsgHandleWidget() = default;

bool XMsgHandleWidget::handleCommandLine(const QStringList& arguments)
{
    for (const QString& arg : arguments) {
        if (arg.toUpper().contains(QLatin1String("QUIT"))) {
            QCoreApplication::quit();
            return true;
        }
    }
    return false;
}

bool XMsgHandleWidget::event(QEvent* e)
{
    if (e->type() == XEvent::kType && static_cast<XEvent*>(e)->command() == 1) {
        QWidget* parent = GuiUtils::FindDialogParent(nullptr);
        if (!parent) {
            parent = m_owner;
        }
        XPopupDialog::ShowHtmlPage(parent, static_cast<XEvent*>(e)->text());
    }
    return QWidget::event(e);
}
