#include "util/TestHome.h"
#include "vault/KazSqlDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kKey = QStringLiteral("~4!K@R#W$M%Q^Z&Y*B\\T|N<V>X?");
}

class TestKazSqlDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileIsEncrypted();
    void openFailures_data();
    void openFailures();
    void bindingAndTypes();
    void reExecAndNavigation();
    void affectedRowsAndLastInsertId();
    void errors();
    void tableRecord();
    void transactions();
    void attachWithKey();
    void closeWithLiveQuery();

private:
    QSqlDatabase openDb(const QString& path, const QString& key = kKey, const QString& name = QStringLiteral("t"));
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestKazSqlDriver::initTestCase()
{
    KazSqlDriver::registerDriver();
    KazSqlDriver::registerDriver(); // a second call changes nothing
    QVERIFY(QSqlDatabase::isDriverAvailable(KazSqlDriver::kDriverName));
}

void TestKazSqlDriver::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestKazSqlDriver::cleanup()
{
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString& name : names) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase TestKazSqlDriver::openDb(const QString& file, const QString& key, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(KazSqlDriver::kDriverName, name);
    db.setDatabaseName(file);
    db.open(QStringLiteral("QVLUSER"), key);
    return db;
}

void TestKazSqlDriver::fileIsEncrypted()
{
    {
        QSqlDatabase db = openDb(path("a.db"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"));
        QVERIFY(q.exec("INSERT INTO t (v) VALUES ('a secret value')"));
        db.close();
    }
    QFile file(path("a.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() >= 1024);
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("a secret value"));
    QVERIFY(!bytes.contains("CREATE TABLE"));

    // The right key reads it back.
    QSqlDatabase db = openDb(path("a.db"), kKey, QStringLiteral("again"));
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT v FROM t"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("a secret value"));
}

void TestKazSqlDriver::openFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a vault made with kKey
    QTest::addColumn<QString>("key");
    QTest::newRow("wrong key") << QByteArray() << QStringLiteral("another key");
    QTest::newRow("no key (plain SQLite)") << QByteArray() << QString();
    QTest::newRow("plain text file") << QByteArray("just some text\nnot a database\n") << kKey;
    QTest::newRow("random bytes") << QByteArray(4096, '\x5a') << kKey;
}

void TestKazSqlDriver::openFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    const QString file = path("f.db");
    if (content.isEmpty()) {
        QSqlDatabase db = openDb(file, kKey, QStringLiteral("maker"));
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE tb_user (id INTEGER)"));
        db.close();
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QSqlDatabase db = openDb(file, key);
    QVERIFY(!db.isOpen());
    QVERIFY(db.isOpenError());
    QCOMPARE(db.lastError().type(), QSqlError::ConnectionError);
    QVERIFY(db.lastError().databaseText().contains(QLatin1String("not a database")));
}

void TestKazSqlDriver::bindingAndTypes()
{
    QSqlDatabase db = openDb(path("b.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL, Num INTEGER, "
                   "Txt TEXT, Blob BLOB, Real REAL)"));

    QVERIFY(q.prepare("INSERT INTO t (Name, Num, Txt, Blob, Real) VALUES (:Name, :Num, :Txt, :Blob, :Real)"));
    q.bindValue(":Name", QString::fromUtf8("名前 'quoted' \"double\""));
    q.bindValue(":Num", qint64(9007199254740993LL));
    // An integer bound to a TEXT column reads back as its decimal text.
    q.bindValue(":Txt", qint64(1700000000));
    q.bindValue(":Blob", QByteArray("\0\1\2", 3));
    q.bindValue(":Real", 2.5);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    QVERIFY(q.prepare("INSERT INTO t (Name, Num, Txt) VALUES (?, ?, ?)"));
    q.addBindValue(QStringLiteral("second"));
    q.addBindValue(QVariant(QVariant::LongLong)); // NULL
    q.addBindValue(QString()); // a null text is NULL
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    QVERIFY(q.exec("SELECT * FROM t ORDER BY id"));
    const QSqlRecord rec = q.record();
    QCOMPARE(rec.count(), 6);
    QCOMPARE(rec.indexOf("Name"), 1);
    QCOMPARE(rec.field("Num").type(), QVariant::LongLong);
    QCOMPARE(rec.field("Txt").type(), QVariant::String);
    QVERIFY(q.next());
    QCOMPARE(q.value("Name").toString(), QString::fromUtf8("名前 'quoted' \"double\""));
    QCOMPARE(q.value("Num").toLongLong(), 9007199254740993LL);
    QCOMPARE(q.value("Txt").type(), QVariant::String);
    QCOMPARE(q.value("Txt").toString(), QStringLiteral("1700000000"));
    QCOMPARE(q.value("Blob").toByteArray(), QByteArray("\0\1\2", 3));
    QCOMPARE(q.value("Real").toDouble(), 2.5);
    QVERIFY(q.next());
    QVERIFY(q.isNull("Num"));
    QVERIFY(q.isNull("Txt"));
    QCOMPARE(q.value("Txt").toString(), QString());
    QVERIFY(!q.next());

    // A name that is reused binds every place it stands.
    QVERIFY(q.prepare("SELECT COUNT(*) FROM t WHERE Name = :n OR Txt = :n"));
    q.bindValue(":n", QStringLiteral("second"));
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Placeholders inside literals are text, not parameters.
    QVERIFY(q.exec("SELECT ':x ?'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral(":x ?"));
    // A value full of SQL stays a value.
    QVERIFY(q.prepare("SELECT COUNT(*) FROM t WHERE Name = :n"));
    q.bindValue(":n", QStringLiteral("x' OR '1'='1"));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestKazSqlDriver::reExecAndNavigation()
{
    QSqlDatabase db = openDb(path("c.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER)"));
    QVERIFY(q.prepare("INSERT INTO t (v) VALUES (?)"));
    for (int i = 1; i <= 5; ++i) {
        q.addBindValue(i * 10);
        QVERIFY(q.exec()); // the same statement runs again with new values
    }
    QVERIFY(q.prepare("SELECT v FROM t WHERE v >= :min ORDER BY id"));
    q.bindValue(":min", 20);
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 20);
    QVERIFY(q.last());
    QCOMPARE(q.value(0).toInt(), 50);
    QVERIFY(q.first());
    QCOMPARE(q.value(0).toInt(), 20);
    QVERIFY(q.seek(2));
    QCOMPARE(q.value(0).toInt(), 40);
    QVERIFY(q.previous());
    QCOMPARE(q.value(0).toInt(), 30);
    QVERIFY(!q.seek(9));
    // Re-running a half-read SELECT starts over.
    q.bindValue(":min", 40);
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 40);
    QVERIFY(q.next());
    QVERIFY(!q.next());

    QSqlQuery forward(db);
    forward.setForwardOnly(true);
    QVERIFY(forward.exec("SELECT v FROM t ORDER BY id"));
    int count = 0;
    while (forward.next()) {
        ++count;
    }
    QCOMPARE(count, 5);
    // A finished query leaves nothing open: the table can be dropped.
    QSqlQuery half(db);
    QVERIFY(half.exec("SELECT v FROM t"));
    QVERIFY(half.next());
    half.finish();
    QVERIFY2(q.exec("DROP TABLE t"), qPrintable(q.lastError().text()));
}

void TestKazSqlDriver::affectedRowsAndLastInsertId()
{
    QSqlDatabase db = openDb(path("d.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v INTEGER)"));
    QVERIFY(q.exec("INSERT INTO t (v) VALUES (1)"));
    QCOMPARE(q.lastInsertId().toLongLong(), 1LL);
    QCOMPARE(q.numRowsAffected(), 1);
    QVERIFY(q.exec("INSERT INTO t (v) VALUES (2)"));
    QVERIFY(q.exec("INSERT INTO t (v) VALUES (2)"));
    QCOMPARE(q.lastInsertId().toLongLong(), 3LL);
    QVERIFY(q.exec("UPDATE t SET v = 5 WHERE v = 2"));
    QCOMPARE(q.numRowsAffected(), 2);
    QVERIFY(q.exec("DELETE FROM t WHERE id = 99"));
    QCOMPARE(q.numRowsAffected(), 0);
    // AUTOINCREMENT ids are not reused.
    QVERIFY(q.exec("DELETE FROM t WHERE id = 3"));
    QVERIFY(q.exec("INSERT INTO t (v) VALUES (7)"));
    QCOMPARE(q.lastInsertId().toLongLong(), 4LL);
}

void TestKazSqlDriver::errors()
{
    QSqlDatabase db = openDb(path("e.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)"));

    QVERIFY(!q.exec("SELEC nonsense"));
    QCOMPARE(q.lastError().type(), QSqlError::StatementError);
    QVERIFY(q.lastError().databaseText().contains(QLatin1String("syntax error")));

    QVERIFY(!q.exec("INSERT INTO t (v) VALUES (NULL)"));
    QVERIFY(q.lastError().databaseText().contains(QLatin1String("NOT NULL")));

    // One statement per call; a second one is never run.
    QVERIFY(!q.exec("INSERT INTO t (v) VALUES ('a'); DROP TABLE t"));
    QVERIFY(q.exec("SELECT COUNT(*) FROM t"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);

    QVERIFY(q.prepare("INSERT INTO t (v) VALUES (?)"));
    QVERIFY(!q.exec()); // nothing bound
    QVERIFY(q.exec("SELECT 1;")); // a trailing semicolon is fine
    // Errors clear on the next success.
    QVERIFY(!q.lastError().isValid());
}

void TestKazSqlDriver::tableRecord()
{
    QSqlDatabase db = openDb(path("r.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE IF NOT EXISTS tb_user (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "Email VARCHAR(50) NOT NULL, Phone VARCHAR(20) NULL, CreateTime TEXT)"));
    const QSqlRecord rec = db.record("tb_user");
    QCOMPARE(rec.count(), 4);
    QCOMPARE(rec.fieldName(0), QStringLiteral("id"));
    QCOMPARE(rec.fieldName(1), QStringLiteral("Email"));
    QCOMPARE(rec.field("id").type(), QVariant::LongLong);
    QCOMPARE(rec.field("Email").type(), QVariant::String);
    QCOMPARE(rec.field("Email").requiredStatus(), QSqlField::Required);
    QCOMPARE(db.record("missing").count(), 0);
    QCOMPARE(db.record("x\"); DROP TABLE tb_user; --").count(), 0);
    QCOMPARE(db.record("tb_user").count(), 4);
    QVERIFY(db.tables().contains("tb_user"));
}

void TestKazSqlDriver::transactions()
{
    QSqlDatabase db = openDb(path("x.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v INTEGER)"));
    QVERIFY(db.transaction());
    QVERIFY(!db.transaction()); // no nesting
    QVERIFY(q.exec("INSERT INTO t (v) VALUES (1)"));
    QVERIFY(q.exec("INSERT INTO t (v) VALUES (2)"));
    QVERIFY(db.rollback());
    QVERIFY(q.exec("SELECT COUNT(*) FROM t") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);

    QVERIFY(db.transaction());
    QVERIFY(q.exec("INSERT INTO t (v) VALUES (3)"));
    // A half-read SELECT does not block the commit.
    QSqlQuery reader(db);
    QVERIFY(reader.exec("SELECT v FROM t") && reader.next());
    QVERIFY2(db.commit(), qPrintable(db.lastError().text()));
    QVERIFY(!db.commit());
    QVERIFY(q.exec("SELECT COUNT(*) FROM t") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestKazSqlDriver::attachWithKey()
{
    {
        QSqlDatabase src = openDb(path("src.db"), kKey, QStringLiteral("src"));
        QSqlQuery q(src);
        QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(q.exec(QStringLiteral("INSERT INTO t (v) VALUES ('row %1')").arg(i)));
        }
        QVERIFY(q.exec("DELETE FROM t WHERE id = 2"));
        src.close();
    }
    QSqlDatabase db = openDb(path("dst.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"));
    // The key holds a '?' and a backslash: inside the literal they are text.
    QVERIFY2(q.exec(QStringLiteral("ATTACH DATABASE '%1' AS srcdb KEY '%2'").arg(path("src.db"), kKey)),
             qPrintable(q.lastError().text()));
    QCOMPARE(db.record("srcdb.t").count(), 2);
    QVERIFY(db.transaction());
    QVERIFY(q.exec("INSERT INTO t SELECT * FROM srcdb.t"));
    QVERIFY(db.commit());
    QVERIFY2(q.exec("DETACH srcdb"), qPrintable(q.lastError().text()));
    QVERIFY(q.exec("SELECT id FROM t ORDER BY id"));
    QList<int> ids;
    while (q.next()) {
        ids << q.value(0).toInt();
    }
    QCOMPARE(ids, (QList<int> { 1, 3, 4 }));

    // Attaching under a wrong key fails.
    QVERIFY(!q.exec(QStringLiteral("ATTACH DATABASE '%1' AS bad KEY 'nope'").arg(path("src.db")))
            || !q.exec("SELECT COUNT(*) FROM bad.t"));
}

void TestKazSqlDriver::closeWithLiveQuery()
{
    QSqlDatabase db = openDb(path("l.db"));
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t (v INTEGER)"));
    QVERIFY(q.exec("INSERT INTO t VALUES (1)"));
    QVERIFY(q.exec("INSERT INTO t VALUES (2)"));
    QVERIFY(q.exec("SELECT v FROM t"));
    QVERIFY(q.next());
    db.close(); // the open statement is finalized first
    QVERIFY(!db.isOpen());
    QVERIFY(!q.isActive());
    QVERIFY(!q.next());
    // The file closed cleanly and opens again.
    QVERIFY(db.open(QStringLiteral("QVLUSER"), kKey));
    QSqlQuery again(db);
    QVERIFY(again.exec("SELECT COUNT(*) FROM t") && again.next());
    QCOMPARE(again.value(0).toInt(), 2);
}

QUIVERLOCK_TEST_CORE_MAIN(TestKazSqlDriver)
#include "TestKazSqlDriver.moc"
