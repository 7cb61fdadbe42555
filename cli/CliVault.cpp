#include "cli/CliVault.h"

#include "cli/CliContext.h"
#include "cli/CliTerminal.h"
#include "passtools/QVLSecretMemory.h"
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "vault/QVLConnection.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordCodec.h"
#include "vault/QVLTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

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
        // A transaction a failed command left open changes nothing.
        if (m_data->isOpen() && QVLTransaction::inTransaction(m_data->database())) {
            m_data->rollbackTransaction();
        }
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
    // The kind is told by this one try of the vault key (every try costs a
    // key derivation in SQLCipher): a standard vault opens under it, a
    // protected one does not.
    if (m_data->openDatabase()) {
        // A database under the vault key: a standard vault, if it has the account table.
        if (!m_data->database().tables().contains(QStringLiteral("tb_user"))) {
            return m_ctx.fail(CliContext::kExitFailure,
                              QStringLiteral("%1 is not a Quiverlock vault").arg(QDir::toNativeSeparators(m_path)));
        }
        m_kind = Kind::Standard;
    } else if (isBusy(m_data->database().lastError())) {
        return busy();
    } else if (QVLConnection::mayBeProtected(m_path)) {
        return openProtected();
    } else {
        return m_ctx.fail(
            CliContext::kExitFailure,
            QStringLiteral("%1 is not a Quiverlock vault, or it is damaged").arg(QDir::toNativeSeparators(m_path)));
    }
    const int chosen = chooseEmail();
    if (chosen != CliContext::kExitOk) {
        return chosen;
    }
    if (!readMasterPassword()) {
        return m_ctx.fail(CliContext::kExitUsage, QStringLiteral("no master password given"));
    }
    return unlockStandard();
}

bool CliVault::readMasterPassword()
{
    return m_ctx.terminal().readSecret(QStringLiteral("Master password for %1: ").arg(CliContext::printable(m_email)),
                                       &m_password);
}

int CliVault::openProtected()
{
    m_kind = Kind::Protected;
    // A protected file tells nothing without its key: the e-mail comes from
    // --email, else from the one the desktop program last unlocked with.
    m_email = m_ctx.email.trimmed();
    if (m_email.isEmpty()) {
        // The key does not depend on the letter case; the prompt shows it as the vault stores it.
        m_email = AppSettings::value(SettingsKeys::kLastEmail).toString().trimmed().toLower();
    }
    if (m_email.isEmpty()) {
        return m_ctx.usage(QStringLiteral("the vault file is protected: give its e-mail address with --email"));
    }
    if (!readMasterPassword()) {
        return m_ctx.fail(CliContext::kExitUsage, QStringLiteral("no master password given"));
    }
    switch (m_data->unlock(m_email, m_password)) {
    case QVLData::UnlockResult::Unlocked:
        return CliContext::kExitOk;
    case QVLData::UnlockResult::WrongCredentials:
        return m_ctx.fail(CliContext::kExitWrongPassword,
                          QStringLiteral("wrong e-mail or password, or the vault file is damaged"));
    case QVLData::UnlockResult::Busy:
        return busy();
    case QVLData::UnlockResult::NoVault:
        break;
    }
    return m_ctx.fail(CliContext::kExitFailure, QStringLiteral("no vault at %1").arg(QDir::toNativeSeparators(m_path)));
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

int CliVault::readOne(const QString& ref, CliRecord* record, QMap<QString, QString>* labels)
{
    int rc = beginRead();
    if (rc == CliContext::kExitOk) {
        rc = loadLabels(labels);
    }
    if (rc == CliContext::kExitOk) {
        rc = find(ref, record);
    }
    rollback();
    return rc;
}

int CliVault::loadRows(const char* sql, qint64 id, const std::function<void(const CliRecord&)>& visit)
{
    QSqlQuery query(m_data->database());
    query.setForwardOnly(true);
    bool ok = query.prepare(QLatin1String(sql));
    if (ok && id >= 0) {
        query.bindValue(QStringLiteral(":id"), id);
    }
    ok = ok && query.exec();
    if (ok) {
        const QVLRecordCodec::Columns columns(query.record());
        const QVLRecordCodec codec(QVLPassword::instance().key());
        while (query.next()) {
            visit(CliRecord::fromCodec(codec.readRecord(query, columns)));
        }
        ok = !query.lastError().isValid();
    }
    if (!ok) {
        return isBusy(query.lastError())
            ? busy()
            : m_ctx.fail(
                CliContext::kExitFailure,
                QStringLiteral("the vault's records cannot be read: %1").arg(query.lastError().databaseText()));
    }
    return CliContext::kExitOk;
}

int CliVault::loadRows(const char* sql, qint64 id, QList<CliRecord>* records)
{
    records->clear();
    return loadRows(sql, id, [records](const CliRecord& r) { records->append(r); });
}

int CliVault::loadRecords(QList<CliRecord>* records)
{
    return loadRows(QVLRecordCodec::kSelectAllButIcon, -1, records);
}

int CliVault::forEachRecord(const std::function<void(const CliRecord&)>& visit)
{
    return loadRows(QVLRecordCodec::kSelectAllButIcon, -1, visit);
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

int CliVault::find(const QString& ref, CliRecord* found)
{
    // An id names its record at once.
    bool isNumber = false;
    const qint64 id = ref.toLongLong(&isNumber);
    QList<CliRecord> one;
    if (isNumber) {
        const int rc = loadRows(QVLRecordCodec::kSelectOne, id, &one);
        if (rc != CliContext::kExitOk) {
            return rc;
        }
        if (!one.isEmpty()) {
            *found = one.first();
            return CliContext::kExitOk;
        }
    }
    // Titles: exactly, then whatever their case; read from the title index.
    QList<CliRecord> titles;
    int rc = loadRows(QVLRecordCodec::kSelectTitles, -1, &titles);
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    QList<CliRecord> candidates[2];
    for (const CliRecord& r : titles) {
        if (r.title == ref) {
            candidates[0] << r;
        } else if (r.title.compare(ref, Qt::CaseInsensitive) == 0) {
            candidates[1] << r;
        }
    }
    QList<CliRecord> matches;
    for (const QList<CliRecord>& kind : candidates) {
        QList<CliRecord> whole;
        for (const CliRecord& c : kind) {
            rc = loadRows(QVLRecordCodec::kSelectOne, c.id, &one);
            if (rc != CliContext::kExitOk) {
                return rc;
            }
            whole += one;
        }
        std::sort(whole.begin(), whole.end(), [](const CliRecord& a, const CliRecord& b) { return a.id < b.id; });
        // Records outside the trash first.
        for (const bool inTrash : { false, true }) {
            for (const CliRecord& r : whole) {
                if (r.deleted == inTrash) {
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
