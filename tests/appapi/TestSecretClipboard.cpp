#include "appapi/SecretClipboard.h"
#include "appapi/XPageOpera.h"
#include "util/TestHome.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

// Secrets on the real clipboard of the test's platform: taken off again after
// the delay, on request (lock) and when the application is about to quit, only
// while the clipboard still holds them.
class TestSecretClipboard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copiedWithTheClipboardManagersHint();
    void clearedAfterTheDelay();
    void whatTheUserCopiedSinceStays_data();
    void whatTheUserCopiedSinceStays();
    void clearedWhenTheProgramEnds();
    void pageSlotsReachIt();

private:
    SecretClipboard& clip() { return SecretClipboard::instance(); }
    static QString clipboardText() { return QApplication::clipboard()->text(); }
};

void TestSecretClipboard::init()
{
    QApplication::clipboard()->clear();
    clip().clearIfStillThere();
    clip().setClearDelayMs(SecretClipboard::kClearDelayMs);
}

void TestSecretClipboard::cleanup()
{
    clip().setClearDelayMs(SecretClipboard::kClearDelayMs);
}

void TestSecretClipboard::copiedWithTheClipboardManagersHint()
{
    QCOMPARE(clip().clearDelayMs(), 30000);
    clip().copy(QStringLiteral("s3cret"));
    QCOMPARE(clipboardText(), QStringLiteral("s3cret"));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->data(QLatin1String(SecretClipboard::kManagerHintFormat)), QByteArray("secret"));
    QVERIFY(clip().isWatching());
    // Nothing to watch in an empty text.
    clip().copy(QString());
    QVERIFY(!clip().isWatching());
}

void TestSecretClipboard::clearedAfterTheDelay()
{
    clip().setClearDelayMs(50);
    clip().copy(QStringLiteral("first"));
    QTest::qWait(30);
    // A second copy starts the countdown anew.
    clip().copy(QStringLiteral("second"));
    QTest::qWait(30);
    QCOMPARE(clipboardText(), QStringLiteral("second"));
    QTRY_COMPARE(clipboardText(), QString());
    QVERIFY(!clip().isWatching());
}

void TestSecretClipboard::whatTheUserCopiedSinceStays_data()
{
    QTest::addColumn<QString>("copied");
    QTest::newRow("another text") << "the user's own";
    QTest::newRow("the secret with a space more") << "s3cret ";
}

void TestSecretClipboard::whatTheUserCopiedSinceStays()
{
    QFETCH(QString, copied);
    clip().setClearDelayMs(50);
    clip().copy(QStringLiteral("s3cret"));
    QApplication::clipboard()->setText(copied);
    QTest::qWait(120);
    QCOMPARE(clipboardText(), copied);
    QVERIFY(!clip().clearIfStillThere());
    QCOMPARE(clipboardText(), copied);
}

void TestSecretClipboard::clearedWhenTheProgramEnds()
{
    // Quitting and restarting both pass through aboutToQuit.
    clip().copy(QStringLiteral("s3cret"));
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    QCOMPARE(clipboardText(), QString());
    // Locking asks for the same clear; a second request finds nothing to do.
    clip().copy(QStringLiteral("s3cret"));
    QVERIFY(clip().clearIfStillThere());
    QVERIFY(!clip().clearIfStillThere());
}

void TestSecretClipboard::pageSlotsReachIt()
{
    XPageOpera op;
    op.CopySecretToClipboard(QStringLiteral("from a page"));
    QVERIFY(clip().isWatching());
    QCOMPARE(clipboardText(), QStringLiteral("from a page"));
    op.ClearSecretFromClipboard();
    QCOMPARE(clipboardText(), QString());
    // The plain copy stays: it is not a secret (a user name).
    op.CopyTextToClipbord(QStringLiteral("user name"));
    op.ClearSecretFromClipboard();
    QCOMPARE(clipboardText(), QStringLiteral("user name"));
}

QUIVERLOCK_TEST_MAIN(TestSecretClipboard)
#include "TestSecretClipboard.moc"
