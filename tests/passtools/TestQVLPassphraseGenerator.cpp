#include "passtools/QVLPassphraseGenerator.h"
#include "passtools/QVLWordList.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <cmath>

using Gen = QVLPassphraseGenerator;

class TestQVLPassphraseGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wordList();
    void passphrase_data();
    void passphrase();
    void digitAndWordsVary();
    void entropy_data();
    void entropy();

private:
    // Splits a passphrase made without a separator and without capitals:
    // no word is the beginning of another, so the first word that starts
    // the rest is the only one.
    QStringList splitJoined(QString text) const;
    QSet<QString> m_words;
};

void TestQVLPassphraseGenerator::initTestCase()
{
    for (int i = 0; i < QVLWordList::size(); ++i) {
        m_words.insert(QVLWordList::word(i));
    }
}

void TestQVLPassphraseGenerator::wordList()
{
    QCOMPARE(QVLWordList::size(), 7776);
    QCOMPARE(m_words.size(), 7776);
    QCOMPARE(QVLWordList::word(0), QLatin1String("abacus"));
    QCOMPARE(QVLWordList::word(7775), QLatin1String("zoom"));
    QVERIFY(QVLWordList::word(-1).isEmpty());
    QVERIFY(QVLWordList::word(7776).isEmpty());
    QCOMPARE(QVLWordList::maxWordLength(), 9);
    const QRegularExpression shape(QStringLiteral("^[a-z][a-z-]{2,8}$"));
    for (const QString& word : qAsConst(m_words)) {
        QVERIFY2(shape.match(word).hasMatch(), qPrintable(word));
        for (int n = 3; n < word.size(); ++n) {
            QVERIFY2(!m_words.contains(word.left(n)), qPrintable(word));
        }
    }
}

QStringList TestQVLPassphraseGenerator::splitJoined(QString text) const
{
    QStringList words;
    while (!text.isEmpty()) {
        int n = 3;
        while (n <= 9 && !m_words.contains(text.left(n))) {
            ++n;
        }
        if (n > 9) {
            return QStringList { QStringLiteral("(no word at \"%1\")").arg(text) };
        }
        words << text.left(n);
        text.remove(0, n);
    }
    return words;
}

void TestQVLPassphraseGenerator::passphrase_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("capitalize");
    QTest::addColumn<bool>("digit");
    QTest::newRow("0 words") << 0 << 3 << " " << false << false;
    QTest::newRow("3 words") << 3 << 3 << " " << false << false;
    QTest::newRow("6 words, capitals") << 6 << 6 << "_" << true << false;
    QTest::newRow("7 words, digit") << 7 << 7 << "." << false << true;
    QTest::newRow("20 words, capitals, digit") << 20 << 20 << " + " << true << true;
    QTest::newRow("21 words") << 21 << 20 << "_" << false << false;
    QTest::newRow("no separator") << 5 << 5 << "" << false << false;
    QTest::newRow("no separator, capitals, digit") << 8 << 8 << "" << true << true;
}

void TestQVLPassphraseGenerator::passphrase()
{
    QFETCH(int, requested);
    QFETCH(int, expected);
    QFETCH(QString, separator);
    QFETCH(bool, capitalize);
    QFETCH(bool, digit);
    Gen::Options options;
    options.words = requested;
    options.separator = separator;
    options.capitalize = capitalize;
    options.includeDigit = digit;
    static const QRegularExpression digits(QStringLiteral("[0-9]"));
    static const QRegularExpression capitalStarts(QStringLiteral("(?=[A-Z])"));
    for (int round = 0; round < 50; ++round) {
        const QString passphrase = Gen::generate(options);
        QCOMPARE(passphrase.count(digits), digit ? 1 : 0);
        QString text = passphrase;
        text.remove(digits);
        QStringList words;
        if (!separator.isEmpty()) {
            words = text.split(separator);
        } else if (capitalize) {
            words = text.split(capitalStarts, Qt::SkipEmptyParts);
        } else {
            words = splitJoined(text);
        }
        QVERIFY2(words.size() == expected, qPrintable(passphrase));
        for (const QString& word : qAsConst(words)) {
            QVERIFY2(m_words.contains(word.toLower()), qPrintable(passphrase));
            QVERIFY2(word.at(0).isUpper() == capitalize, qPrintable(passphrase));
        }
        if (digit) {
            // The digit ends a word.
            const int at = passphrase.indexOf(digits);
            QVERIFY2(at == passphrase.size() - 1 || passphrase.mid(at + 1).startsWith(separator),
                     qPrintable(passphrase));
        }
    }
}

void TestQVLPassphraseGenerator::digitAndWordsVary()
{
    // Over 2,000 passphrases of three words the digit follows each word and
    // takes each value, and the words hardly repeat (7,776^3 outcomes).
    Gen::Options options;
    options.words = 3;
    options.separator = QStringLiteral(" ");
    options.includeDigit = true;
    QSet<int> places;
    QSet<QChar> digitsSeen;
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString passphrase = Gen::generate(options);
        seen.insert(passphrase);
        const QStringList words = passphrase.split(QLatin1Char(' '));
        for (int w = 0; w < words.size(); ++w) {
            if (words.at(w).back().isDigit()) {
                places.insert(w);
                digitsSeen.insert(words.at(w).back());
            }
        }
    }
    QCOMPARE(places.size(), 3);
    QCOMPARE(digitsSeen.size(), 10);
    QVERIFY(seen.size() >= 1999);
}

void TestQVLPassphraseGenerator::entropy_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("capitalize");
    QTest::addColumn<bool>("digit");
    QTest::addColumn<double>("bits");
    const double perWord = std::log2(7776.0); // 12.925 bits
    QTest::newRow("6 words") << 6 << false << false << 6 * perWord;
    QTest::newRow("6 words, capitals") << 6 << true << false << 6 * perWord;
    QTest::newRow("6 words, digit") << 6 << false << true << 6 * perWord + std::log2(60.0);
    QTest::newRow("2 words are 3") << 2 << false << false << 3 * perWord;
    QTest::newRow("25 words are 20") << 25 << false << true << 20 * perWord + std::log2(200.0);
}

void TestQVLPassphraseGenerator::entropy()
{
    QFETCH(int, words);
    QFETCH(bool, capitalize);
    QFETCH(bool, digit);
    QFETCH(double, bits);
    Gen::Options options;
    options.words = words;
    options.capitalize = capitalize;
    options.includeDigit = digit;
    QVERIFY(std::abs(Gen::entropyBits(options) - bits) < 1e-9);
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLPassphraseGenerator)
#include "TestQVLPassphraseGenerator.moc"
