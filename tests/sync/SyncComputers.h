#pragma once

#include "sync/QVLSync.h"
#include "sync/QVLSyncFiles.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Two computers of one account for the sync tests: two vault files in two
// folders, syncing through one store (the local S3 server or a folder). Every
// check fails the running test.
namespace SyncComputers {

inline const QString kPassword = QStringLiteral("both computers' password");
inline const QString kLocale = QStringLiteral("en-US");

// A field of a record's fields object, and a note's stored text.
QJsonObject field(const QString& title, const QString& value);
QString note(const QString& text);

// One computer: its own folder, its own vault file.
struct Computer
{
    explicit Computer(const QString& name)
        : vault(std::make_unique<QVLData>(dir.filePath(QStringLiteral("Data.qvld")), QStringLiteral("Merge") + name))
    {
    }

    QVLData& data() { return *vault; }
    QString path() const { return vault->dataFilePath(); }
    QString base() const { return QVLSyncFiles::basePath(path()); }

    // A sync engine for this computer, as the dialog makes one.
    std::unique_ptr<QVLSync> sync(const QString& email) const
    {
        // The record key is process-wide; each computer works under its own.
        if (QFileInfo::exists(path())) {
            vault->reloadPasswordKey();
        }
        return std::make_unique<QVLSync>(email, kLocale, QStringLiteral("AliYuncs"), vault.get());
    }

    QJsonArray records()
    {
        vault->reloadPasswordKey();
        return TestVault::records(*vault);
    }
    QJsonObject record(const QString& title)
    {
        vault->reloadPasswordKey();
        return TestVault::findRecord(title, *vault);
    }
    // Changes the record with this title as the pages would, with the given time stamp.
    bool edit(const QString& title, qint64 timeStamp, const std::function<void(QJsonObject&)>& change)
    {
        QJsonObject rec = record(title);
        if (rec.isEmpty()) {
            return false;
        }
        change(rec);
        rec.insert(QStringLiteral("TimeStamp"), QString::number(timeStamp));
        return vault->updatePasswordData(QString::fromUtf8(QJsonDocument(rec).toJson(QJsonDocument::Compact)));
    }
    bool editField(const QString& title, const QString& fieldTitle, const QString& value, qint64 timeStamp)
    {
        return edit(title, timeStamp, [&](QJsonObject& rec) {
            QJsonObject body = rec.value(QStringLiteral("Fields")).toObject();
            QJsonArray fields = body.value(QStringLiteral("Fields")).toArray();
            for (int i = 0; i < fields.size(); ++i) {
                QJsonObject f = fields.at(i).toObject();
                if (f.value(QStringLiteral("Title")).toString() == fieldTitle) {
                    f.insert(QStringLiteral("value"), value);
                    fields[i] = f;
                }
            }
            body.insert(QStringLiteral("Fields"), fields);
            rec.insert(QStringLiteral("Fields"), body);
        });
    }
    bool add(const QJsonObject& rec)
    {
        vault->reloadPasswordKey();
        return vault->addPasswordData(TestVault::recordsText({ rec })) > 0;
    }
    bool remove(const QString& title)
    {
        const QJsonObject rec = record(title);
        return !rec.isEmpty() && vault->deletePasswordData(rec.value(QStringLiteral("ID")).toString());
    }
    // Label id by name; -1 when there is none.
    int labelId(const QString& name)
    {
        const QJsonArray labels = QJsonDocument::fromJson(vault->getAllLabelsData().toUtf8()).array();
        for (const QJsonValue& v : labels) {
            const QJsonObject o = v.toObject();
            if (o.begin() != o.end() && o.begin().value().toString() == name) {
                return o.begin().key().toInt();
            }
        }
        return -1;
    }
    QStringList labelNames()
    {
        QStringList names;
        const QJsonArray labels = QJsonDocument::fromJson(vault->getAllLabelsData().toUtf8()).array();
        for (const QJsonValue& v : labels) {
            names << v.toObject().begin().value().toString();
        }
        return names;
    }
    // The names of the labels a record carries.
    QStringList labelsOf(const QString& title)
    {
        const QJsonArray labels = QJsonDocument::fromJson(vault->getAllLabelsData().toUtf8()).array();
        QMap<QString, QString> byId;
        for (const QJsonValue& v : labels) {
            byId.insert(v.toObject().begin().key(), v.toObject().begin().value().toString());
        }
        QStringList names;
        const QStringList ids
            = record(title).value(QStringLiteral("Labels")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            names << byId.value(id, QStringLiteral("?") + id);
        }
        names.sort();
        return names;
    }
    bool tag(const QString& title, const QString& labelName, qint64 timeStamp)
    {
        const int id = labelId(labelName);
        return id > 0 && edit(title, timeStamp, [id](QJsonObject& rec) {
                   QStringList ids
                       = rec.value(QStringLiteral("Labels")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                   ids << QString::number(id);
                   rec.insert(QStringLiteral("Labels"), ids.join(QLatin1Char(',')));
               });
    }

    QTemporaryDir dir;
    std::unique_ptr<QVLData> vault;
};

// A record's notes (decoded), its fields' titles; records' titles, sorted.
QStringList notesOf(const QJsonObject& rec);
QStringList fieldTitles(const QJsonObject& rec);
QStringList titles(const QJsonArray& records);

// The two computers, the account and the store.
class Pair
{
public:
    // Fresh computers and account; each look at the vault's clock is a
    // second later, so that every change moves the vault's time.
    Pair();
    ~Pair();

    // A creates the vault (Mail, Bank, Shop, Old; labels Work and Home) and
    // uploads it; B downloads it: both in sync, each with its base copy.
    // Protected: A protects its vault with the account's master password
    // before the upload, and B opens the download with that password.
    void startInSync(bool protectedVaults = false);
    // c verifies and uploads its changes (the cloud did not change meanwhile).
    void upload(Computer& c);
    // c verifies, sees that both sides changed, and merges.
    void merge(Computer& c);
    // c verifies and downloads what the other merged.
    void download(Computer& c);
    // Both computers hold the same vault file, which is also each one's base
    // (owner-only) and the cloud copy; no file of a merge is left. Protected:
    // both hold the same file key, and that file opens only under it.
    void expectAllEqual();
    // The master password both vaults use from now on (the file key of a
    // protected vault follows it).
    void setPassword(const QString& password);
    // The key of the account's e-mail address and master password.
    const QVLFileKey& derivedKey();
    // The MD5 the cloud copy's metadata records.
    QString cloudMd5() const;

    Computer& a() { return *m_a; }
    Computer& b() { return *m_b; }
    QString email() const { return m_email; }
    QString cloudFolder() const { return m_store.filePath(QStringLiteral("cloud")); }
    bool isProtected() const { return m_protected; }
    // Whether the vaults are protected from now on (expectAllEqual).
    void setProtected(bool on) { m_protected = on; }

private:
    QTemporaryDir m_store;
    QString m_email;
    QString m_password = kPassword;
    bool m_protected = false;
    std::unique_ptr<QVLFileKey> m_key;
    std::unique_ptr<Computer> m_a;
    std::unique_ptr<Computer> m_b;
};

} // namespace SyncComputers
