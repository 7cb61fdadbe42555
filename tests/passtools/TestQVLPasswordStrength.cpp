#include "passtools/QVLPasswordStrength.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QSet>
#include <QtTest>
#include <cmath>

class TestQVLPasswordStrength : public QObject
{
    Q_OBJECT

private slots:
    void scoreForGuesses_data();
    void scoreForGuesses();
    void feedback_data();
    void feedback();
    void strongHasNoFeedback_data();
    void strongHasNoFeedback();
    void userInputs();
    void userWords();
    void texts();
};

void TestQVLPasswordStrength::scoreForGuesses_data()
{
    // zxcvbn's thresholds: 10^3, 10^6, 10^8 and 10^10, each plus 5.
    QTest::addColumn<double>("guesses");
    QTest::addColumn<int>("score");
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("10^3 + 4") << 1004.0 << 0;
    QTest::newRow("10^3 + 5") << 1005.0 << 1;
    QTest::newRow("10^6 + 4") << 1e6 + 4 << 1;
    QTest::newRow("10^6 + 5") << 1e6 + 5 << 2;
    QTest::newRow("10^8 + 5") << 1e8 + 5 << 3;
    QTest::newRow("10^10 + 4") << 1e10 + 4 << 3;
    QTest::newRow("10^10 + 5") << 1e10 + 5 << 4;
    QTest::newRow("infinite") << double(INFINITY) << 4;
}

void TestQVLPasswordStrength::scoreForGuesses()
{
    QFETCH(double, guesses);
    QFETCH(int, score);
    QCOMPARE(QVLPasswordStrength::scoreForGuesses(guesses), score);
}

void TestQVLPasswordStrength::feedback_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("maxScore");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("suggestions");
    const QString another = QStringLiteral("strength.suggestion.anotherWord");
    QTest::newRow("empty") << "" << 0 << ""
                           << QStringList { "strength.suggestion.useWords", "strength.suggestion.noNeed" };
    QTest::newRow("top 10") << "password" << 0 << "strength.warning.topTen" << QStringList { another };
    QTest::newRow("capitalised") << "Password" << 0 << "strength.warning.topTen"
                                 << QStringList { another, "strength.suggestion.capitalization" };
    QTest::newRow("all capitals") << "PASSWORD" << 0 << "strength.warning.topTen"
                                  << QStringList { another, "strength.suggestion.allUppercase" };
    QTest::newRow("top 100") << "trustno1" << 0 << "strength.warning.topHundred" << QStringList { another };
    QTest::newRow("a word") << "correct" << 1 << "strength.warning.wordByItself" << QStringList { another };
    QTest::newRow("substitutions") << "p@ssw0rd" << 0 << "strength.warning.similarToCommon"
                                   << QStringList { another, "strength.suggestion.l33t" };
    QTest::newRow("word and digit") << "monkey1" << 0 << "strength.warning.similarToCommon" << QStringList { another };
    QTest::newRow("one character repeated")
        << "aaaaaa" << 0 << "strength.warning.simpleRepeat" << QStringList { another, "strength.suggestion.repeated" };
    QTest::newRow("a group repeated") << "abcabcabc" << 0 << "strength.warning.extendedRepeat"
                                      << QStringList { another, "strength.suggestion.repeated" };
    QTest::newRow("sequence") << "abcdef" << 0 << "strength.warning.sequences"
                              << QStringList { another, "strength.suggestion.sequences" };
    QTest::newRow("keyboard row") << "zxcvbnm,./" << 1 << "strength.warning.straightRow"
                                  << QStringList { another, "strength.suggestion.longerKeyboardPattern" };
    QTest::newRow("keyboard row backwards") << "poiuyt" << 1 << "strength.warning.straightRow"
                                            << QStringList { another, "strength.suggestion.longerKeyboardPattern" };
    QTest::newRow("keyboard pattern") << "poiuhb" << 1 << "strength.warning.keyPattern"
                                      << QStringList { another, "strength.suggestion.longerKeyboardPattern" };
    QTest::newRow("date") << "12/05/1990" << 1 << "strength.warning.dates"
                          << QStringList { another, "strength.suggestion.dates" };
    QTest::newRow("year") << "1990" << 0 << "strength.warning.recentYears"
                          << QStringList { another, "strength.suggestion.recentYears",
                                           "strength.suggestion.associatedYears" };
    QTest::newRow("short") << "kx9#" << 2 << "strength.warning.short" << QStringList { another };
}

void TestQVLPasswordStrength::feedback()
{
    QFETCH(QString, password);
    QFETCH(int, maxScore);
    QFETCH(QString, warning);
    QFETCH(QStringList, suggestions);
    const QVLPasswordStrength strength = QVLPasswordStrength::estimate(password);
    QVERIFY2(strength.score() <= maxScore, qPrintable(QString::number(strength.score())));
    QCOMPARE(strength.warning().key, warning);
    QStringList keys;
    for (const QVLLocalText& s : strength.suggestions()) {
        keys << s.key;
        QVERIFY(!s.text.isEmpty());
    }
    QCOMPARE(keys, suggestions);
    QCOMPARE(strength.score(), QVLPasswordStrength::scoreForGuesses(strength.guesses()));
}

void TestQVLPasswordStrength::strongHasNoFeedback_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("four words") << "correcthorsebatterystaple";
    QTest::newRow("random") << "q8#Vd!2pLz@7mW";
    QTest::newRow("Cyrillic and digits") << QStringLiteral(
        "\u041f\u0430\u0440\u043e\u043b\u044c\u0440\u0435\u043a\u0430123");
    QTest::newRow("a thousand characters")
        << QString(1000, QLatin1Char('x')).replace(7, 13, QStringLiteral("Q9#r!Vd2pLz@7"));
}

void TestQVLPasswordStrength::strongHasNoFeedback()
{
    QFETCH(QString, password);
    const QVLPasswordStrength strength = QVLPasswordStrength::estimate(password);
    QCOMPARE(strength.score(), 4);
    QVERIFY(strength.warning().isEmpty());
    QVERIFY(strength.suggestions().isEmpty());
    QVERIFY(std::isfinite(strength.guesses()));
    QVERIFY(strength.guessesLog10() >= 10);
}

void TestQVLPasswordStrength::userInputs()
{
    // A password built on the user's own words is far weaker than the same
    // letters to a stranger, and says why.
    const QString password = QStringLiteral("Zorbinak1984");
    const QVLPasswordStrength stranger = QVLPasswordStrength::estimate(password);
    const QVLPasswordStrength own
        = QVLPasswordStrength::estimate(password, { QStringLiteral("zorbinak@example.com"), QStringLiteral("Mail") });
    QVERIFY2(own.guessesLog10() + 3 < stranger.guessesLog10(),
             qPrintable(QStringLiteral("%1 vs %2").arg(own.guessesLog10()).arg(stranger.guessesLog10())));
    QVERIFY(own.score() <= 2);
    QCOMPARE(own.warning().key, QStringLiteral("strength.warning.userInputs"));
}

void TestQVLPasswordStrength::userWords()
{
    QCOMPARE(QVLPasswordStrength::userWords({ QStringLiteral("Alice.Smith@Example.com"), QStringLiteral("  My Bank "),
                                              QStringLiteral(""), QStringLiteral("alice") }),
             QStringList({ "alice.smith@example.com", "alice", "smith", "example", "com", "my bank", "bank" }));
}

void TestQVLPasswordStrength::texts()
{
    // Every text has its own key for the language files, and words.
    const QList<QVLLocalText> all = QVLPasswordStrength::allTexts();
    QSet<QString> keys;
    for (const QVLLocalText& t : all) {
        QVERIFY(t.key.startsWith(QLatin1String("strength.")));
        QVERIFY(!t.text.isEmpty());
        keys.insert(t.key);
    }
    QCOMPARE(keys.size(), all.size());
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLPasswordStrength)
#include "TestQVLPasswordStrength.moc"
