// The record codec read row by row (the command-line tool's way) gives the
// same records as the record list the pages read: with every column, without
// the icon, by id, titles only; and for a row whose fields do not decrypt.
#include "util/TestHome.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordCodec.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

class TestQVLRecordCodec : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsRowsAsTheRecordList_data();
    void readsRowsAsTheRecordList();

private:
    QJsonArray read(const char* sql, qint64 id = -1);

    QTemporaryDir m_dir;
    std::unique_ptr<QVLData> m_vault;
};

void TestQVLRecordCodec::init()
{
    const QString path = m_dir.filePath(QStringLiteral("codec.qvld"));
    QFile::remove(path);
    m_vault = std::make_unique<QVLData>(path, QStringLiteral("CodecTest"));
    QVERIFY(m_vault->createNewQVLData(QStringLiteral("a@example.com"), QString(), QStringLiteral("pw123456")));
    const QJsonObject fields {
        { "Fields",
          QJsonArray {
              QJsonObject { { "Title", "Password" }, { "Type", "2" }, { "value", "p\"w" }, { "expiredatas", "0" } } } },
        { "Note", QJsonArray { QJsonObject { { "Text", "bm90ZQ==" } } } }
    };
    const QJsonArray records {
        QJsonObject { { "Title", "With icon" },
                      { "Icon", "data:image/png;base64,AAAA" },
                      { "Labels", "1,2" },
                      { "IconBGColor", "#008000" },
                      { "ExternSeting", "{\"x\":1}" },
                      { "TimeStamp", "5" },
                      { "Fields", fields } },
        QJsonObject { { "Title", "No fields" }, { "Fields", QJsonObject() } },
        QJsonObject { { "Title", "Damaged" }, { "Fields", fields } },
    };
    QVERIFY(m_vault->addPasswordData(QString::fromUtf8(QJsonDocument(records).toJson())) > 0);
    // The last record's fields are no cipher text of the record key.
    QSqlQuery damage(m_vault->database());
    QVERIFY(damage.exec(QStringLiteral("UPDATE tb_password SET Fields = 'bm90IG91cnM=' WHERE id = "
                                       "(SELECT max(id) FROM tb_password)")));
}

void TestQVLRecordCodec::cleanup()
{
    m_vault.reset();
}

QJsonArray TestQVLRecordCodec::read(const char* sql, qint64 id)
{
    QSqlQuery query(m_vault->database());
    query.setForwardOnly(true);
    query.prepare(QLatin1String(sql));
    if (id >= 0) {
        query.bindValue(QStringLiteral(":id"), id);
    }
    QJsonArray out;
    if (!query.exec()) {
        return out;
    }
    const QVLRecordCodec::Columns columns(query.record());
    const QVLRecordCodec codec(QVLPassword::instance().key());
    while (query.next()) {
        const QVLRecordCodec::Record r = codec.readRecord(query, columns);
        out << QJsonObject { { "ID", r.id },        { "Title", r.title },         { "Deleted", r.deleted },
                             { "Star", r.star },    { "Labels", r.labels },       { "IconBGColor", r.iconBGColor },
                             { "Icon", r.icon },    { "TimeStamp", r.timeStamp }, { "ExternSeting", r.externSeting },
                             { "Fields", r.fields } };
    }
    return out;
}

void TestQVLRecordCodec::readsRowsAsTheRecordList_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("every column") << "all";
    QTest::newRow("without the icon") << "noicon";
    QTest::newRow("one by id") << "one";
    QTest::newRow("titles") << "titles";
}

void TestQVLRecordCodec::readsRowsAsTheRecordList()
{
    QFETCH(QString, how);
    const QJsonArray list = QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array();
    QCOMPARE(list.size(), 8);
    QJsonArray expected;
    QJsonArray actual;
    if (how == QLatin1String("one")) {
        for (const QJsonValue& v : list) {
            expected << v;
            for (const QJsonValue& one :
                 read(QVLRecordCodec::kSelectOne, v.toObject().value("ID").toString().toLongLong())) {
                actual << one;
            }
        }
    } else {
        expected = list;
        actual = read(how == QLatin1String("all")          ? QVLRecordCodec::kSelectAll
                          : how == QLatin1String("noicon") ? QVLRecordCodec::kSelectAllButIcon
                                                           : QVLRecordCodec::kSelectTitles);
    }
    if (how == QLatin1String("titles")) {
        // In the title index's order.
        QList<QJsonValue> byId(actual.begin(), actual.end());
        std::sort(byId.begin(), byId.end(), [](const QJsonValue& a, const QJsonValue& b) {
            return a.toObject().value("ID").toString().toLongLong() < b.toObject().value("ID").toString().toLongLong();
        });
        actual = QJsonArray();
        for (const QJsonValue& v : byId) {
            actual << v;
        }
    }
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QJsonObject e = expected.at(i).toObject();
        if (how == QLatin1String("noicon")) {
            e.insert("Icon", "");
        } else if (how == QLatin1String("titles")) {
            for (const char* key :
                 { "Deleted", "Star", "Labels", "IconBGColor", "Icon", "TimeStamp", "ExternSeting" }) {
                e.insert(key, "");
            }
            e.insert("Fields", QJsonObject());
        }
        QCOMPARE(actual.at(i).toObject(), e);
    }
    // The damaged record's fields come as their stored text, as in the list.
    QCOMPARE(list.at(7).toObject().value("Fields").toString(), QStringLiteral("bm90IG91cnM="));
    QCOMPARE(list.at(5).toObject().value("Fields").toObject().value("Note").toArray().size(), 1);
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLRecordCodec)
#include "TestQVLRecordCodec.moc"
