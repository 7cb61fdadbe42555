#include "vault/QVLImport_QVLE.h"

#include "support/KAZLog.h"
#include "vault/QVLData.h"
#include "vault/QVLJson.h"
#include "vault/QVLTransaction.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kLabels = QStringLiteral("Labels");
const QString kPasswords = QStringLiteral("Passwords");
const QString kFields = QStringLiteral("Fields");

bool isLabelSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';') || c.isSpace();
}

} // namespace

QVLImport_QVLE::QVLImport_QVLE(const QString& path, QVLData* vault)
    : QVLImport(path, vault)
{
}

QVLImport_QVLE::~QVLImport_QVLE() = default;

bool QVLImport_QVLE::parseDocument(const QString& text, Document* document)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonValue labels = root.value(kLabels);
    const QJsonValue passwords = root.value(kPasswords);
    if ((!labels.isUndefined() && !labels.isArray()) || (!passwords.isUndefined() && !passwords.isArray())) {
        return false;
    }
    Document out;
    for (const QJsonValue& entry : labels.toArray()) {
        const QJsonObject label = entry.toObject();
        if (!entry.isObject() || label.size() != 1 || !label.begin().value().isString()) {
            return false;
        }
        out.labels.append({ label.begin().key(), label.begin().value().toString() });
    }
    for (const QJsonValue& entry : passwords.toArray()) {
        if (!entry.isObject()) {
            return false;
        }
    }
    out.passwords = passwords.toArray();
    *document = out;
    return true;
}

QString QVLImport_QVLE::mapLabelIds(const QString& labels, const QHash<QString, QString>& idMap)
{
    QString out;
    out.reserve(labels.size());
    int i = 0;
    const int n = labels.size();
    while (i < n) {
        if (isLabelSeparator(labels.at(i))) {
            out.append(labels.at(i++));
            continue;
        }
        int end = i;
        while (end < n && !isLabelSeparator(labels.at(end))) {
            ++end;
        }
        const QString id = labels.mid(i, end - i);
        out.append(idMap.value(id, id));
        i = end;
    }
    return out;
}

bool QVLImport_QVLE::Import()
{
    QString text;
    Document document;
    if (!readFile(&text) || !parseDocument(text, &document) || !vault()->openDatabase()) {
        return false;
    }
    // Labels and records go in together or not at all.
    QVLTransaction transaction(vault()->database());
    if (!transaction.isActive()) {
        return false;
    }
    KAZ_LOG_DEBUG("Start import labels.");
    QHash<QString, QString> idMap;
    bool ok = true;
    for (const auto& label : document.labels) {
        const int id = vault()->addNewLabel(label.second);
        if (id == -1) {
            ok = false;
            break;
        }
        idMap.insert(label.first, QString::number(id));
    }
    KAZ_LOG_DEBUG("End import labels.");
    if (!ok) {
        return false;
    }

    KAZ_LOG_DEBUG("Start import Password.");
    setFormat(QStringLiteral("Quiverlock (.qvle)"));
    QSet<QString> known;
    if (!keepDuplicates()) {
        known = knownKeys();
    }
    if (!document.passwords.isEmpty()) {
        // The records name their labels by the exporting vault's ids; here
        // the same names may have other ids.
        QJsonArray records;
        for (const QJsonValue& entry : document.passwords) {
            QJsonObject record = entry.toObject();
            // The vault refuses to store such a record; the whole document is refused for it.
            const QJsonValue fields = record.value(kFields);
            if (fields.isObject() && QVLJson::nestingDepth(QVLJson::toText(fields)) > QVLJson::kMaxWriteDepth) {
                setError(kErrorTooDeep);
                return false;
            }
            if (!keepDuplicates()) {
                if (seenBefore(known, record)) {
                    countSkipped();
                    continue;
                }
            }
            record.insert(kLabels, mapLabelIds(QVLJson::toText(record.value(kLabels)), idMap));
            records.append(record);
        }
        if (!records.isEmpty()) {
            ok = insertRecords(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)),
                               records.size());
            countAdded(ok ? records.size() : 0);
        }
    }
    KAZ_LOG_DEBUG("End import Password.");
    return ok && transaction.commit();
}

bool QVLImport_QVLE::pendingRecords(const QString& text, QVector<Pending>* out, QString* format)
{
    Document document;
    if (!parseDocument(text, &document)) {
        return false;
    }
    *format = QStringLiteral("Quiverlock (.qvle)");
    QHash<QString, QString> names;
    for (const auto& label : document.labels) {
        names.insert(label.first, label.second);
    }
    out->clear();
    for (const QJsonValue& entry : document.passwords) {
        const QJsonObject record = entry.toObject();
        QStringList labels;
        for (const QString& id : QVLJson::toText(record.value(kLabels))
                                     .split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
            if (names.contains(id)) {
                labels << names.value(id);
            }
        }
        out->append({ record, labels, false });
    }
    return true;
}
