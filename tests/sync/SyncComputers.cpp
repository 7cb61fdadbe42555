#include "SyncComputers.h"

#include "support/SystemUtils.h"
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "sync/QVLSyncFiles.h"
#include "util/TestFiles.h"
#include "util/TestS3.h"
#include "util/TestVault.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

namespace SyncComputers {

QJsonObject field(const QString& title, const QString& value)
{
    return TestVault::field(title, value);
}

QString note(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QStringList notesOf(const QJsonObject& rec)
{
    QStringList out;
    for (const QJsonValue& n : rec.value(QStringLiteral("Fields")).toObject().value(QStringLiteral("Note")).toArray()) {
        out << QString::fromUtf8(
            QByteArray::fromBase64(n.toObject().value(QStringLiteral("Text")).toString().toLatin1()));
    }
    return out;
}

QStringList fieldTitles(const QJsonObject& rec)
{
    QStringList out;
    for (const QJsonValue& f :
         rec.value(QStringLiteral("Fields")).toObject().value(QStringLiteral("Fields")).toArray()) {
        out << f.toObject().value(QStringLiteral("Title")).toString();
    }
    return out;
}

QStringList titles(const QJsonArray& records)
{
    QStringList out;
    for (const QJsonValue& r : records) {
        out << r.toObject().value(QStringLiteral("Title")).toString();
    }
    out.sort();
    return out;
}

Pair::Pair()
    : m_email(TestVault::uniqueEmail())
    , m_a(std::make_unique<Computer>(QStringLiteral("A")))
    , m_b(std::make_unique<Computer>(QStringLiteral("B")))
{
    TestS3::reset();
    QVLClock::setSource([] {
        static qint64 now = QDateTime::currentMSecsSinceEpoch();
        return now += 1000;
    });
}

Pair::~Pair()
{
    QVLClock::setSource(nullptr);
}

void Pair::startInSync(bool protectedVaults)
{
    m_protected = protectedVaults;
    const QJsonArray records {
        QJsonObject { { "Title", "Mail" },
                      { "TimeStamp", "1000" },
                      { "Fields",
                        QJsonObject { { "Fields",
                                        QJsonArray { field("Username", "alice"), field("Password", "pw1"),
                                                     field("Website", "https://mail.example") } },
                                      { "Note", QJsonArray { QJsonObject { { "Text", note("first note") } } } } } } },
        QJsonObject {
            { "Title", "Bank" },
            { "TimeStamp", "1000" },
            { "Fields", QJsonObject { { "Fields", QJsonArray { field("Account", "123"), field("PIN", "0000") } } } } },
        QJsonObject {
            { "Title", "Shop" },
            { "TimeStamp", "1000" },
            { "Fields",
              QJsonObject { { "Fields", QJsonArray { field("User", "bob"), field("Password", "shop1") } } } } },
        QJsonObject { { "Title", "Old" },
                      { "TimeStamp", "1000" },
                      { "Fields", QJsonObject { { "Fields", QJsonArray { field("Password", "old") } } } } },
    };
    // A vault without the sample records and labels, holding these records.
    QVERIFY(TestVault::create(m_a->data(), {}, m_email, kPassword));
    QSqlQuery clear(m_a->data().database());
    QVERIFY(clear.exec(QStringLiteral("DELETE FROM tb_password")));
    QVERIFY(clear.exec(QStringLiteral("DELETE FROM tb_labels")));
    clear.finish();
    QVERIFY(m_a->data().addPasswordData(TestVault::recordsText(records)) > 0);
    QVERIFY(m_a->data().addNewLabel(QStringLiteral("Work")) > 0);
    QVERIFY(m_a->data().addNewLabel(QStringLiteral("Home")) > 0);
    if (m_protected) {
        QCOMPARE(m_a->data().protectVault(m_password), QVLData::ChangeResult::Done);
    }
    upload(*m_a);

    auto sync = m_b->sync(m_email);
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kCloudNewer));
    if (m_protected) {
        // A computer without the vault opens the protected copy with the
        // master password the person gives.
        QVERIFY(!sync->DownloadQVLDataFromSvr());
        QVERIFY(sync->downloadNeedsPassword());
        sync->setDownloadPassword(m_password);
    }
    QVERIFY(sync->DownloadQVLDataFromSvr());
    QCOMPARE(m_b->data().isProtected(), m_protected);
    QCOMPARE(fileBytes(m_b->path()), fileBytes(m_a->path()));
    QCOMPARE(fileBytes(m_b->base()), fileBytes(m_b->path()));
}

void Pair::setPassword(const QString& password)
{
    m_password = password;
    m_key.reset();
}

const QVLFileKey& Pair::derivedKey()
{
    if (!m_key) {
        m_key = QVLFileKey::derive(m_email, m_password);
    }
    return *m_key;
}

void Pair::upload(Computer& c)
{
    auto sync = c.sync(m_email);
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kLocalNewer));
    QVERIFY(!sync->bothChanged());
    QVERIFY(sync->UploadQVLDataToSvr());
    QCOMPARE(fileBytes(c.base()), fileBytes(c.path()));
}

void Pair::merge(Computer& c)
{
    auto sync = c.sync(m_email);
    const int verdict = sync->VerifyWhickDataFileIsNewer();
    QVERIFY(verdict == QVLSync::kCloudNewer || verdict == QVLSync::kLocalNewer);
    QVERIFY(sync->bothChanged());
    QCOMPARE(sync->MergeQVLDataWithSvr(), int(QVLSync::kMergeDone));
    QVERIFY(sync->mergeReport().changedAnything());
    QVERIFY(!sync->bothChanged());
    // Everything agrees at once.
    QCOMPARE(c.sync(m_email)->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
}

void Pair::download(Computer& c)
{
    auto sync = c.sync(m_email);
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kCloudNewer));
    QVERIFY(!sync->bothChanged());
    QVERIFY(sync->DownloadQVLDataFromSvr());
}

void Pair::expectAllEqual()
{
    const QByteArray a = fileBytes(m_a->path());
    QVERIFY(!a.isEmpty());
    QCOMPARE(fileBytes(m_b->path()), a);
    QCOMPARE(fileBytes(m_a->base()), a);
    QCOMPARE(fileBytes(m_b->base()), a);
    for (Computer* c : { m_a.get(), m_b.get() }) {
        QCOMPARE(int(QFile::permissions(c->base()) & 0x0777), int(QFileDevice::ReadUser | QFileDevice::WriteUser));
    }
    KAZOSS client(kLocale);
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(QVLSync::makeObjectName(m_email), meta);
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaLastMd5, QString()), SystemUtils::Md5HexBytes(a));
    // The vaults, their bases and the cloud copy are one file: a protected
    // one opens only under the file key both computers hold, never under the
    // vault key.
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaProtect, QString()),
             m_protected ? QStringLiteral("1") : QString());
    QCOMPARE(QVLConnection::testDataFile(m_a->base()), !m_protected);
    if (m_protected) {
        const std::unique_ptr<QVLFileKey> key = m_a->data().fileKeyCopy();
        const std::unique_ptr<QVLFileKey> otherKey = m_b->data().fileKeyCopy();
        QVERIFY(key && otherKey && key->sameAs(*otherKey));
        QVERIFY(QVLConnection::testDataFile(m_a->base(), key.get()));
    }
    QCOMPARE(m_a->records(), m_b->records());
    // No file of an unfinished merge is left behind.
    for (Computer* c : { m_a.get(), m_b.get() }) {
        QVERIFY(!QFileInfo::exists(QVLSyncFiles::mergedPath(c->path())));
        QVERIFY(!QFileInfo::exists(QVLSyncFiles::journalPath(c->path())));
        QVERIFY(!QFileInfo::exists(QVLSyncFiles::cloudPath(c->path())));
    }
}

QString Pair::cloudMd5() const
{
    KAZOSS client(kLocale);
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(QVLSync::makeObjectName(m_email), meta);
    return meta.get_User_MetaData_KeyValue(QVLSync::kMetaLastMd5, QString());
}

} // namespace SyncComputers
