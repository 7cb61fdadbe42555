#include "passtools/QVLPasswordGenerator.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QSet>
#include <QtTest>
#include <cmath>

using Gen = QVLPasswordGenerator;

class TestQVLPasswordGenerator : public QObject
{
    Q_OBJECT

private slots:
    void pools();
    void lengthAndClasses_data();
    void lengthAndClasses();
    void classesStandAnywhere();
    void chiSquare();
    void entropy_data();
    void entropy();

private:
    static Gen::Options options(int length, int flags, bool avoidLookAlike);
};

Gen::Options TestQVLPasswordGenerator::options(int length, int flags, bool avoidLookAlike)
{
    Gen::Options o;
    o.length = length;
    o.upper = flags & 1;
    o.lower = flags & 2;
    o.special = flags & 4;
    o.digit = flags & 8;
    o.avoidLookAlike = avoidLookAlike;
    return o;
}

void TestQVLPasswordGenerator::pools()
{
    // The pools and their order are fixed: the old mapping pass indexes them.
    QCOMPARE(Gen::pool(Gen::Upper), QStringLiteral("CDEFBIJKLNOAXWYZPQRSTUVMGH"));
    QCOMPARE(Gen::pool(Gen::Lower), QStringLiteral("mqrgnabcfpyzjkldosehivxwtu"));
    QCOMPARE(Gen::pool(Gen::Special), QStringLiteral("?&!@%*-/+#$="));
    QCOMPARE(Gen::pool(Gen::Digit), QStringLiteral("2781459036"));
    QCOMPARE(Gen::pool(Gen::Upper, true), QStringLiteral("CDEFBJKLNAXWYZPQRSTUVMGH"));
    QCOMPARE(Gen::pool(Gen::Lower, true), QStringLiteral("mqrgnabcfpyzjkdosehivxwtu"));
    QCOMPARE(Gen::pool(Gen::Special, true), Gen::pool(Gen::Special));
    QCOMPARE(Gen::pool(Gen::Digit, true), QStringLiteral("27845936"));
    QVERIFY(Gen::pool(Gen::ClassCount).isEmpty());
}

void TestQVLPasswordGenerator::lengthAndClasses_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("negative") << -1 << 4;
    QTest::newRow("0") << 0 << 4;
    QTest::newRow("4, one of each class at most") << 4 << 4;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("26") << 26 << 26;
    QTest::newRow("128") << 128 << 128;
    QTest::newRow("129") << 129 << 128;
}

void TestQVLPasswordGenerator::lengthAndClasses()
{
    QFETCH(int, requested);
    QFETCH(int, expected);
    for (const bool avoid : { false, true }) {
        const QString lookAlike = Gen::lookAlikeCharacters();
        // Every combination of classes; none chosen counts as all four.
        for (int flags = 0; flags < 16; ++flags) {
            const int chosen = flags == 0 ? 0xF : flags;
            QString allowed;
            for (int c = 0; c < Gen::ClassCount; ++c) {
                if (chosen & (1 << c)) {
                    allowed += Gen::pool(c, avoid);
                }
            }
            for (int round = 0; round < 10; ++round) {
                const QString password = Gen::generate(options(requested, flags, avoid));
                const QString what = QStringLiteral("flags %1, avoid %2: %3").arg(flags).arg(avoid).arg(password);
                QVERIFY2(password.size() == expected, qPrintable(what));
                for (const QChar ch : password) {
                    QVERIFY2(allowed.contains(ch), qPrintable(what));
                    QVERIFY2(!avoid || !lookAlike.contains(ch), qPrintable(what));
                }
                for (int c = 0; c < Gen::ClassCount; ++c) {
                    const QString pool = Gen::pool(c, avoid);
                    const bool present
                        = std::any_of(password.begin(), password.end(), [&](QChar ch) { return pool.contains(ch); });
                    QVERIFY2(present == bool(chosen & (1 << c)), qPrintable(what));
                }
            }
        }
    }
}

void TestQVLPasswordGenerator::classesStandAnywhere()
{
    // Four characters of four classes: each class once, at each of the four
    // places about equally often (never always first). 4,000 draws give
    // 1,000 expected per place, standard deviation 27; the bounds are 5.5
    // deviations away (a correct generator fails about once in 10^7 runs).
    constexpr int kRuns = 4000;
    int digitAt[4] = {};
    int upperAt[4] = {};
    const QString digits = Gen::pool(Gen::Digit);
    const QString upper = Gen::pool(Gen::Upper);
    for (int i = 0; i < kRuns; ++i) {
        const QString password = Gen::generate(options(4, 0xF, false));
        for (int p = 0; p < 4; ++p) {
            digitAt[p] += digits.contains(password.at(p));
            upperAt[p] += upper.contains(password.at(p));
        }
    }
    for (int p = 0; p < 4; ++p) {
        QVERIFY2(digitAt[p] > 850 && digitAt[p] < 1150, qPrintable(QString::number(digitAt[p])));
        QVERIFY2(upperAt[p] > 850 && upperAt[p] < 1150, qPrintable(QString::number(upperAt[p])));
    }
}

void TestQVLPasswordGenerator::chiSquare()
{
    // 100,000 characters (1,000 passwords of 100) over the 74 characters of
    // all four pools. A uniform draw gives a chi-square value with 73
    // degrees of freedom; the bounds are its 5e-7 and 1 - 5e-7 quantiles
    // (computed with the regularized incomplete gamma function), so a correct
    // generator fails this about once in a million runs, while a bias or a
    // too regular draw shows far outside. (Requiring every class changes
    // the distribution negligibly at this length: a draw misses a class
    // with probability below 10^-6.)
    const QString pool
        = Gen::pool(Gen::Upper) + Gen::pool(Gen::Lower) + Gen::pool(Gen::Special) + Gen::pool(Gen::Digit);
    QCOMPARE(pool.size(), 74);
    QHash<QChar, int> counts;
    int total = 0;
    for (int i = 0; i < 1000; ++i) {
        for (const QChar ch : Gen::generate(options(100, 0xF, false))) {
            ++counts[ch];
            ++total;
        }
    }
    QCOMPARE(total, 100000);
    const double expected = double(total) / pool.size();
    double chi2 = 0;
    for (const QChar ch : pool) {
        const double d = counts.value(ch) - expected;
        chi2 += d * d / expected;
    }
    QCOMPARE(counts.size(), pool.size());
    qInfo("chi-square over 73 degrees of freedom: %.2f", chi2);
    QVERIFY2(chi2 > 28.28 && chi2 < 148.04, qPrintable(QString::number(chi2)));
}

void TestQVLPasswordGenerator::entropy_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("avoid");
    QTest::newRow("digits, 10") << 10 << 0x8 << false;
    QTest::newRow("upper and digits, 4") << 4 << 0x9 << false;
    QTest::newRow("all, 4") << 4 << 0xF << false;
    QTest::newRow("all, 20") << 20 << 0xF << false;
    QTest::newRow("all without look-alikes, 12") << 12 << 0xF << true;
    QTest::newRow("none means all, 16") << 16 << 0x0 << false;
    QTest::newRow("lower and special, 128") << 128 << 0x6 << false;
}

void TestQVLPasswordGenerator::entropy()
{
    QFETCH(int, length);
    QFETCH(int, flags);
    QFETCH(bool, avoid);
    // Counts the passwords that hold every chosen class position by position
    // (state: the set of classes seen so far) and compares log2 of the count.
    const int chosen = flags == 0 ? 0xF : flags;
    QVector<int> sizes;
    for (int c = 0; c < Gen::ClassCount; ++c) {
        if (chosen & (1 << c)) {
            sizes << Gen::pool(c, avoid).size();
        }
    }
    const int full = (1 << sizes.size()) - 1;
    // Counts scaled by 2^-bits at each step, so that 128 characters fit a double.
    QVector<double> ways(full + 1, 0.0);
    ways[0] = 1;
    double log2Scale = 0;
    for (int i = 0; i < length; ++i) {
        QVector<double> next(full + 1, 0.0);
        for (int seen = 0; seen <= full; ++seen) {
            for (int c = 0; c < sizes.size(); ++c) {
                next[seen | (1 << c)] += ways[seen] * sizes[c] / 64.0;
            }
        }
        ways = next;
        log2Scale += 6;
    }
    const double exact = std::log2(ways[full]) + log2Scale;
    const double bits = Gen::entropyBits(options(length, flags, avoid));
    QVERIFY2(std::abs(bits - exact) < 1e-9, qPrintable(QStringLiteral("%1 != %2").arg(bits).arg(exact)));
    if (sizes.size() == 1) {
        QVERIFY(std::abs(bits - length * std::log2(double(sizes[0]))) < 1e-9);
    }
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLPasswordGenerator)
#include "TestQVLPasswordGenerator.moc"
