#include "cli/CliVault.h"

#include "cli/CliContext.h"
#include "cli/CliTerminal.h"
#include "passtools/QVLSecretMemory.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLData.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// SQLite's primary result codes for a database that another connection holds.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

// A text of the current language, or the English one where the program's
// language files are not installed beside the tool.
QString translated(const QString& key, const QString& english)
{
    // Looked up once a run: a lookup reads the whole language file.
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        return it.value();
    }
    const QString text
        = QFileInfo(KAZLng::instance().getLngDir()).isDir() ? KAZLng::instance().translate(key, english) : english;
    cache.insert(key, text);
    return text;
}

QString listLine(const CliRecord& r)
{
    return QStringLiteral("  %1  %2%3")
        .arg(QString::number(r.id), CliContext::printable(r.title),
             r.deleted ? QStringLiteral("  (in the trash)") : QString());
}

} // namespace

CliVault::CliVault(CliContext& context)
    : m_ctx(context)
{
}

CliVault::~CliVault()
{
    if (m_data) {
        m_data->rollbackTransaction();
        m_data->closeDatabase();
    }
    QVLSecretMemory::wipe(m_password);
}

QString CliVault::userNameTitle()
{
    return translated(QStringLiteral("field.username"), QStringLiteral("User name"));
}

QString CliVault::passwordTitle()
{
    return translated(QStringLiteral("field.password"), QStringLiteral("Password"));
}

QString CliVault::websiteTitle()
{
    return translated(QStringLiteral("field.website"), QStringLiteral("Website"));
}

QString CliVault::oneTimeCodeTitle()
{
    return translated(QStringLiteral("field.otp"), QStringLiteral("One-time code"));
}

QString CliVault::labelId(const QMap<QString, QString>& labels, const QString& nameOrId)
{
    for (const Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
        for (auto it = labels.begin(); it != labels.end(); ++it) {
            if (it.value().compare(nameOrId, cs) == 0) {
                return it.key();
            }
        }
    }
    return labels.contains(nameOrId) ? nameOrId : QString();
}

int CliVault::readNewPassword(CliContext& ctx, QString* password)
{
    CliTerminal& terminal = ctx.terminal();
    if (!terminal.readSecret(QStringLiteral("New master password: "), password)) {
        return ctx.fail(CliContext::kExitUsage, QStringLiteral("no new master password given"));
    }
    if (password->size() < kMinPasswordLength) {
        QVLSecretMemory::wipe(*password);
        return ctx.fail(CliContext::kExitUsage,
                        QStringLiteral("the master password needs at least %1 characters")
                            .arg(QString::number(kMinPasswordLength)));
    }
    if (terminal.isInteractive()) {
        QString again;
        const bool same
            = terminal.readSecret(QStringLiteral("Repeat the new master password: "), &again) && again == *password;
        QVLSecretMemory::wipe(again);
        if (!same) {
            QVLSecretMemory::wipe(*password);
            return ctx.fail(CliContext::kExitUsage, QStringLiteral("the two passwords differ"));
        }
    }
    return CliContext::kExitOk;
}

bool CliVault::isValidEmail(const QString& email)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return re.match(email).hasMatch();
}

bool CliVault::isBusy(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return error.isValid() && (code == kSqliteBusy || code == kSqliteLocked);
}

int CliVault::busy()
{
    return m_ctx.fail(CliContext::kExitFailure,
                      QStringLiteral("the vault is busy: another program is writing to %1; try again in a moment")
                          .arg(QDir::toNativeSeparators(m_path)));
}

int CliVault::open()
{
    m_path = m_ctx.vaultPath();
    const QFileInfo info(m_path);
    if (!info.exists()) {
        return m_ctx.fail(CliContext::kExitFailure,
                          QStringLiteral("no vault at %1 (give its path with --vault, or make one with '%2 create')")
                              .arg(QDir::toNativeSeparators(m_path), CliContext::kProgramName));
    }
    if (!info.isFile()) {
        return m_ctx.fail(CliContext::kExitFailure,
                          QStringLiteral("%1 is not a file").arg(QDir::toNativeSeparators(m_path)));
    }
    m_data = std::make_unique<QVLData>(m_path);
    if (m_data->openDatabase()) {
        // A database under the vault key: a standard vault, if it has the account table.
        if (!m_data->database().tables().contains(QStringLiteral("tb_user"))) {
            return m_ctx.fail(CliContext::kExitFailure,
                              QStringLiteral("%1 is not a Quiverlock vault").arg(QDir::toNativeSeparators(m_path)));
        }
        m_kind = Kind::Standard;
    } else if (isBusy(m_data->database().lastError())) {
        return busy();
    } else {
        return m_ctx.fail(
            CliContext::kExitFailure,
            QStringLiteral("%1 is not a Quiverlock vault, or it is damaged").arg(QDir::toNativeSeparators(m_path)));
    }
    const int chosen = chooseEmail();
    if (chosen != CliContext::kExitOk) {
        return chosen;
    }
    if (!m_ctx.terminal().readSecret(QStringLiteral("Master password for %1: ").arg(m_email), &m_password)) {
        return m_ctx.fail(CliContext::kExitUsage, QStringLiteral("no master password given"));
    }
    return unlockStandard();
}

int CliVault::chooseEmail()
{
    if (!m_ctx.email.isEmpty()) {
        m_email = m_ctx.email.trimmed();
        return CliContext::kExitOk;
    }
    // A standard vault names its own account.
    m_email = m_data->getEmail();
    if (m_email.isEmpty() && isBusy(m_data->database().lastError())) {
        return busy();
    }
    return CliContext::kExitOk;
}

int CliVault::unlockStandard()
{
    const int read = beginRead();
    if (read != CliContext::kExitOk) {
        return read;
    }
    const bool unlocked = m_data->checkPassword(m_email, m_password);
    rollback();
    if (!unlocked) {
        return m_ctx.fail(CliContext::kExitWrongPassword, QStringLiteral("wrong e-mail or password"));
    }
    return CliContext::kExitOk;
}

int CliVault::beginRead()
{
    QSqlQuery query(m_data->database());
    // The first read takes the shared lock, which the transaction keeps.
    if (!query.exec(QStringLiteral("BEGIN")) || !query.exec(QStringLiteral("SELECT count(*) FROM tb_user"))) {
        const QSqlError error = query.lastError();
        m_data->rollbackTransaction();
        return isBusy(error) ? busy()
                             : m_ctx.fail(CliContext::kExitFailure,
                                          QStringLiteral("the vault cannot be read: %1").arg(error.databaseText()));
    }
    return CliContext::kExitOk;
}

int CliVault::beginWrite()
{
    QSqlQuery query(m_data->database());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        const QSqlError error = query.lastError();
        return isBusy(error) ? busy()
                             : m_ctx.fail(CliContext::kExitFailure,
                                          QStringLiteral("the vault cannot be written: %1").arg(error.databaseText()));
    }
    return CliContext::kExitOk;
}

int CliVault::commit()
{
    QSqlDatabase db = m_data->database();
    if (db.commit()) {
        return CliContext::kExitOk;
    }
    const QSqlError error = db.lastError();
    db.rollback();
    return isBusy(error) ? busy()
                         : m_ctx.fail(CliContext::kExitFailure,
                                      QStringLiteral("the change could not be saved: %1").arg(error.databaseText()));
}

void CliVault::rollback()
{
    m_data->rollbackTransaction();
}

int CliVault::read(QList<CliRecord>* records, QMap<QString, QString>* labels)
{
    int rc = beginRead();
    if (rc == CliContext::kExitOk) {
        rc = loadLabels(labels);
    }
    if (rc == CliContext::kExitOk) {
        rc = loadRecords(records);
    }
    rollback();
    return rc;
}

int CliVault::loadRecords(QList<CliRecord>* records)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(m_data->getAllPasswordData().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        return m_ctx.fail(CliContext::kExitFailure, QStringLiteral("the vault's records cannot be read"));
    }
    records->clear();
    const QJsonArray list = doc.array();
    records->reserve(list.size());
    for (const QJsonValue& value : list) {
        records->append(CliRecord::fromVault(value.toObject()));
    }
    return CliContext::kExitOk;
}

int CliVault::loadLabels(QMap<QString, QString>* labels)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(m_data->getAllLabelsData().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        return m_ctx.fail(CliContext::kExitFailure, QStringLiteral("the vault's labels cannot be read"));
    }
    labels->clear();
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject pair = value.toObject();
        for (auto it = pair.begin(); it != pair.end(); ++it) {
            labels->insert(it.key(), it.value().toString());
        }
    }
    return CliContext::kExitOk;
}

int CliVault::find(const QList<CliRecord>& records, const QString& ref, CliRecord* found)
{
    bool isNumber = false;
    const qint64 id = ref.toLongLong(&isNumber);
    if (isNumber) {
        for (const CliRecord& r : records) {
            if (r.id == id) {
                *found = r;
                return CliContext::kExitOk;
            }
        }
    }
    // Exact titles, then titles without case; outside the trash, then in it.
    QList<CliRecord> matches;
    for (const Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
        for (const bool inTrash : { false, true }) {
            for (const CliRecord& r : records) {
                if (r.deleted == inTrash && r.title.compare(ref, cs) == 0) {
                    matches << r;
                }
            }
            if (!matches.isEmpty()) {
                break;
            }
        }
        if (!matches.isEmpty()) {
            break;
        }
    }
    if (matches.size() == 1) {
        *found = matches.first();
        return CliContext::kExitOk;
    }
    if (matches.isEmpty()) {
        return m_ctx.fail(CliContext::kExitFailure,
                          QStringLiteral("no record matches \"%1\"").arg(CliContext::printable(ref)));
    }
    QStringList lines;
    for (const CliRecord& r : matches) {
        lines << listLine(r);
    }
    return m_ctx.fail(
        CliContext::kExitFailure,
        QStringLiteral("\"%1\" matches %2 records; name one by its ID:\n%3")
            .arg(CliContext::printable(ref), QString::number(matches.size()), lines.join(QLatin1Char('\n'))));
}
