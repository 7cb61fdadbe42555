#include "vault/QVLImport.h"

#include "support/KAZLng.h"
#include "vault/QVLData.h"
#include "vault/QVLForeignFormat.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_JSON.h"
#include "vault/QVLImport_QVLE.h"
#include "vault/QVLImportedRecord.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLJson.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>

namespace {

qint64 recordCount(QVLData* vault)
{
    QSqlQuery query(vault->database());
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM tb_password")) && query.next()) {
        return query.value(0).toLongLong();
    }
    return -1;
}

const QString kCsv = QStringLiteral("CSV");
const QString kQvle = QStringLiteral("QVLE");
const QString kJson = QStringLiteral("JSON");
const QChar kKeySeparator(0x1f);

// The title rules of the pages (records.js): which fields hold a user name,
// a secret or a web address when their type does not say.
const QRegularExpression& userTitle()
{
    static const QRegularExpression re(QStringLiteral("user|login|account|e-?mail|用户|帐号|账号|登录|邮箱"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& secretTitle()
{
    static const QRegularExpression re(QStringLiteral("pass|pwd|pin\\b|^pin|secret|密码|口令|密碼"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& urlTitle()
{
    static const QRegularExpression re(QStringLiteral("^(url|uri|website|web site|web address|login_uri|网址|网站)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

struct Values
{
    QString user;
    QString password;
    QString url;
};

// The user name, password and first web address of a record object.
Values valuesOf(const QJsonObject& record)
{
    Values v;
    QString email;
    const QJsonArray fields
        = record.value(QStringLiteral("Fields")).toObject().value(QStringLiteral("Fields")).toArray();
    for (const QJsonValue& entry : fields) {
        const QJsonObject field = entry.toObject();
        const QString value = QVLJson::toText(field.value(QStringLiteral("value")));
        if (value.isEmpty()) {
            continue;
        }
        const QString title = QVLJson::toText(field.value(QStringLiteral("Title")));
        QString type = QVLJson::toText(field.value(QStringLiteral("Type")));
        // Text and generic fields, and unknown codes, are read by their
        // titles: a field typed as text by hand may still hold the password.
        if (type == QVLImportedRecord::kGenericType || type == QVLImportedRecord::kTextType
            || !(type.size() == 1 && type.at(0) >= QLatin1Char('1') && type.at(0) <= QLatin1Char('7'))) {
            type = secretTitle().match(title).hasMatch()
                ? QVLImportedRecord::kPasswordType
                : (urlTitle().match(title).hasMatch() ? QVLImportedRecord::kUrlType : QVLImportedRecord::kTextType);
        }
        if (type == QVLImportedRecord::kPasswordType) {
            if (v.password.isEmpty()) {
                v.password = value;
            }
        } else if (type == QVLImportedRecord::kUrlType) {
            if (v.url.isEmpty()) {
                v.url = value;
            }
        } else if (type == QLatin1String("4")) {
            if (email.isEmpty()) {
                email = value;
            }
        } else if (type != QVLImportedRecord::kOneTimeCodeType && v.user.isEmpty()
                   && userTitle().match(title).hasMatch()) {
            v.user = value;
        }
    }
    if (v.user.isEmpty()) {
        v.user = email;
    }
    return v;
}

} // namespace

QVLImport::QVLImport(const QString& path, QVLData* vault)
    : m_path(path)
    , m_vault(vault ? vault : &QVLData::instance())
{
}

QVLImport::~QVLImport() = default;

QVLImport::Outcome QVLImport::run(QVLData& vault, const QString& path, const QString& type, bool keepDuplicates)
{
    QVLInteraction::Busy busy;
    Outcome outcome;
    if (type != kQvle && type != kCsv && type != kJson) {
        return outcome;
    }
    if (vault.recordWritesLocked()) {
        return outcome;
    }
    const auto finish = [&outcome](QVLImport& importer, bool ok) {
        outcome.ok = ok;
        outcome.added = ok ? importer.added() : 0;
        outcome.skipped = ok ? importer.skipped() : 0;
        outcome.format = importer.format();
        return outcome;
    };
    if (type == kQvle) {
        QVLImport_QVLE importer(path, &vault);
        importer.setKeepDuplicates(keepDuplicates);
        return finish(importer, importer.Import());
    }
    if (type == kJson) {
        QVLImport_JSON importer(path, &vault);
        importer.setKeepDuplicates(keepDuplicates);
        return finish(importer, importer.Import());
    }
    QVLImport_CSV importer(path, &vault);
    importer.setKeepDuplicates(keepDuplicates);
    return finish(importer, importer.Import());
}

bool QVLImport::importFile(QVLData& vault, const QString& path, const QString& type)
{
    return run(vault, path, type).ok;
}

QString QVLImport::preview(const QString& path, const QString& type, int max)
{
    QVector<Pending> records;
    QString format;
    bool ok = false;
    QString text;
    if (QVLImport(path).readFile(&text)) {
        if (type == kCsv) {
            ok = QVLImport_CSV::pendingRecords(
                text, KAZLng::instance().translate(QStringLiteral("#NoteTitle"), QString()), &records, &format);
        } else if (type == kJson) {
            ok = QVLImport_JSON::pendingRecords(text, &records, &format);
        } else if (type == kQvle) {
            ok = QVLImport_QVLE::pendingRecords(text, &records, &format);
        }
    }
    QJsonArray list;
    for (int i = 0; ok && i < records.size() && i < max; ++i) {
        const QJsonObject& record = records.at(i).record;
        const Values values = valuesOf(record);
        list.append(QJsonObject { { QStringLiteral("title"), QVLJson::toText(record.value(QStringLiteral("Title"))) },
                                  { QStringLiteral("user"), values.user },
                                  { QStringLiteral("url"), values.url },
                                  { QStringLiteral("labels"), QJsonArray::fromStringList(records.at(i).labels) },
                                  { QStringLiteral("star"), records.at(i).star } });
    }
    const QJsonObject result { { QStringLiteral("ok"), ok },
                               { QStringLiteral("format"), format },
                               { QStringLiteral("count"), ok ? records.size() : 0 },
                               { QStringLiteral("records"), list } };
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

QStringList QVLImport::formatNames()
{
    return QVLForeignFormat::names();
}

QString QVLImport::duplicateKey(const QJsonObject& record)
{
    const Values v = valuesOf(record);
    return QVLJson::toText(record.value(QStringLiteral("Title"))).trimmed() + kKeySeparator + v.user.trimmed()
        + kKeySeparator + v.password + kKeySeparator + v.url.trimmed();
}

QSet<QString> QVLImport::knownKeys()
{
    QSet<QString> keys;
    for (const QJsonValue& entry : QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array()) {
        const QJsonObject record = entry.toObject();
        if (QVLJson::toText(record.value(QStringLiteral("Deleted"))) != QLatin1String("1")) {
            keys.insert(duplicateKey(record));
        }
    }
    return keys;
}

bool QVLImport::writeRecords(const QVector<Pending>& records)
{
    QSet<QString> known;
    if (!m_keepDuplicates) {
        known = knownKeys();
    }
    QHash<QString, QString> labelIds;
    QJsonArray toAdd;
    QVector<int> starred;
    for (const Pending& pending : records) {
        if (!m_keepDuplicates) {
            const QString key = duplicateKey(pending.record);
            if (known.contains(key)) {
                ++m_skipped;
                continue;
            }
            known.insert(key);
        }
        QStringList ids;
        for (const QString& name : pending.labels) {
            auto it = labelIds.find(name);
            if (it == labelIds.end()) {
                const int id = m_vault->addNewLabel(name);
                if (id == -1) {
                    return false;
                }
                it = labelIds.insert(name, QString::number(id));
            }
            if (!ids.contains(*it)) {
                ids << *it;
            }
        }
        QJsonObject record = pending.record;
        if (!pending.labels.isEmpty()) {
            record.insert(QStringLiteral("Labels"), ids.join(QLatin1Char(',')));
        }
        if (pending.star) {
            starred << toAdd.size();
        }
        toAdd.append(record);
    }
    if (toAdd.isEmpty()) {
        return true;
    }
    if (!insertRecords(QString::fromUtf8(QJsonDocument(toAdd).toJson(QJsonDocument::Compact)), toAdd.size())) {
        return false;
    }
    m_added += toAdd.size();
    if (!starred.isEmpty()) {
        // The add keeps new records unstarred; inside this transaction the
        // new ids are the last toAdd.size() ones, in array order.
        QSqlQuery query(m_vault->database());
        if (!query.exec(QStringLiteral("SELECT MAX(id) FROM tb_password")) || !query.next()) {
            return false;
        }
        const qint64 first = query.value(0).toLongLong() - toAdd.size() + 1;
        query.finish();
        if (!query.prepare(QStringLiteral("UPDATE tb_password SET Star = 1 WHERE id = :id"))) {
            return false;
        }
        for (const int index : starred) {
            query.bindValue(QStringLiteral(":id"), first + index);
            if (!query.exec()) {
                return false;
            }
        }
    }
    return true;
}

bool QVLImport::readFile(QString* text) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QTextStream stream(&file);
    *text = stream.readAll();
    return true;
}

bool QVLImport::insertRecords(const QString& recordsJson, int count)
{
    if (count <= 0 || !m_vault->openDatabase()) {
        return false;
    }
    const qint64 before = recordCount(m_vault);
    if (before < 0 || m_vault->addPasswordData(recordsJson) == -1) {
        return false;
    }
    return recordCount(m_vault) == before + count;
}
