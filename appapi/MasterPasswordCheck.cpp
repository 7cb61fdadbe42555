#include "appapi/MasterPasswordCheck.h"

#include "appapi/XPopupDialog.h"
#include "support/SystemUtils.h"
#include "vault/QVLData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

const QString MasterPasswordCheck::kOperationName = QStringLiteral("MasterPassword");
const QString MasterPasswordCheck::kPage = QStringLiteral("masterpwd.html");

MasterPasswordCheck::MasterPasswordCheck()
    : XPageOpera(nullptr, nullptr)
{
    setObjectName(kOperationName);
}

MasterPasswordCheck::~MasterPasswordCheck() = default;

bool MasterPasswordCheck::checkMasterPassword(QString strPSW)
{
    QVLData& vault = QVLData::instance();
    const QString email = vault.getEmail();
    if (email.isEmpty() || strPSW.isEmpty() || !vault.checkPassword(email, strPSW)) {
        return false;
    }
    m_passed = true;
    return true;
}

QString MasterPasswordCheck::vaultEmail()
{
    return QVLData::instance().getEmail();
}

bool MasterPasswordCheck::ask(QWidget* parent, const QString& messageKey)
{
    // On the heap and watched: a nested loop may take the parent, and with it
    // the dialog, away while it runs. The dialog owns the check.
    QPointer<XPopupDialog> dialog = new XPopupDialog(parent, nullptr);
    QPointer<MasterPasswordCheck> check = new MasterPasswordCheck;
    dialog->AddOperate(check);
    const QByteArray params
        = QJsonDocument(QJsonObject { { QStringLiteral("message"), messageKey } }).toJson(QJsonDocument::Compact);
    dialog->addInitScript(QStringLiteral("window.QVSetParams64 && window.QVSetParams64('%1');")
                              .arg(QString::fromLatin1(params.toBase64())));
    dialog->exec(SystemUtils::GetQrcUrl(kPage));
    const bool passed = check && check->passed();
    delete dialog.data();
    return passed;
}
