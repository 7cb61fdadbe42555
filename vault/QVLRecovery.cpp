#include "vault/QVLRecovery.h"

#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLAccount.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"
#include "vault/QVLEventPump.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

const char kUpdateRecoverTime[] = "UPDATE tb_user SET ReCoverTime = :ReCoverTime WHERE ID = 1";
const char kSelectRecoverValues[] = "SELECT Email, CreateTime, ReCoverTime FROM tb_user WHERE ID=1";

// Local part and domain of an e-mail address (the domain is empty without "@").
void splitEmail(const QString& email, QString* local, QString* domain)
{
    const QStringList parts = email.split(QLatin1Char('@'));
    *local = parts.value(0);
    *domain = parts.value(1);
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits.append(c);
        }
    }
    return digits;
}

} // namespace

QVLRecovery::QVLRecovery(QVLConnection& connection, QVLAccount& account)
    : m_connection(connection)
    , m_account(account)
{
}

QString QVLRecovery::getRecoverUrl()
{
    QVLEventPump::processNow();
    return AppSettings::webServerPage(AppConstants::kRecoverPage);
}

QString QVLRecovery::getRecoverData(const QString& email)
{
    QVLEventPump::processNow();
    QString address = email;
    QString m;
    if (m_connection.open()) {
        address = email.toLower();
        const QString requestTime = QString::number(QVLClock::currentMSecsSinceEpoch());
        QString local;
        QString domain;
        splitEmail(address, &local, &domain);
        m = SystemUtils::Md5Hex(m_account.getCreateTime() + local + requestTime + domain);
        QSqlQuery query(m_connection.database());
        query.prepare(QLatin1String(kUpdateRecoverTime));
        query.bindValue(QStringLiteral(":ReCoverTime"), requestTime);
        query.exec();
        m_connection.updateLastModifyTime();
    }
    const QString mail = KAZLng::instance().translate(QStringLiteral("RecoverMailContent"), QString());
    QString result = QStringLiteral("E=") + SystemUtils::Base64EncodeText(address) + QStringLiteral("&M=") + m
        + QStringLiteral("&L=") + SystemUtils::ToBase64Utf8(mail);
    result.replace(QLatin1Char('+'), QLatin1String("%2B"));
    return result;
}

QString QVLRecovery::makeValidateNum()
{
    if (!m_connection.open()) {
        return QString();
    }
    QSqlQuery query(m_connection.database());
    if (!query.exec(QLatin1String(kSelectRecoverValues)) || !query.next()) {
        return QString();
    }
    QString local;
    QString domain;
    splitEmail(query.value(0).toString().toLower(), &local, &domain);
    const QString x = SystemUtils::Md5Hex(query.value(1).toString() + local + query.value(2).toString() + domain);
    const QString y = SystemUtils::Md5Hex(local + x + domain);
    return digitsOf(SystemUtils::Md5Hex(digitsOf(y)));
}

bool QVLRecovery::checkValidateNum(const QString& number)
{
    const QString expected = makeValidateNum();
    return !expected.isEmpty() && expected == number;
}
