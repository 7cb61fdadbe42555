// Figures for the password tools: the health check of 10,000 records, and
// the cost of one strength estimate, one generated password or passphrase
// and one one-time code.
#include "passtools/QVLOneTimeCode.h"
#include "passtools/QVLPassphraseGenerator.h"
#include "passtools/QVLPasswordGenerator.h"
#include "passtools/QVLPasswordHealth.h"
#include "passtools/QVLPasswordStrength.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {

constexpr int kRecords = 10000;

int g_failures = 0;

void report(const char* what, double value, const char* unit, double target)
{
    const bool ok = value < target;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-46s %10.1f %-5s (target < %.0f %s) %s\n", what, value, unit, target, unit, ok ? "ok" : "MISSED");
}

void info(const char* what, double value, const char* unit)
{
    std::printf("%-46s %10.3f %s\n", what, value, unit);
}

// A vault as people keep them: mostly generated passwords, some words and
// names with digits, some reused, a few empty, changed over five years.
QList<QVLPasswordHealth::Record> records()
{
    static const char* const common[] = { "password1",     "Summer2019!", "monkey123",   "letmein",   "dragon88",
                                          "Jennifer1984",  "qwerty12",    "iloveyou2",   "football!", "Welcome1",
                                          "correcthorse7", "admin2020",   "sunshine99!", "trustno1",  "P@ssw0rd" };
    QRandomGenerator rng(7);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<QVLPasswordHealth::Record> out;
    QVLPasswordGenerator::Options options;
    for (int i = 0; i < kRecords; ++i) {
        QVLPasswordHealth::Record r;
        r.id = QString::number(i + 1);
        r.title = QStringLiteral("Account %1").arg(i);
        r.userInputs << QStringLiteral("user%1@example.com").arg(i) << QStringLiteral("user%1").arg(i);
        r.changedMSecs = now - qint64(rng.bounded(5 * 365)) * 24 * 3600 * 1000;
        const int kind = rng.bounded(100);
        if (kind < 60) {
            options.length = 12 + rng.bounded(13);
            r.password = QVLPasswordGenerator::generate(options);
        } else if (kind < 80) {
            r.password = QString::fromLatin1(common[rng.bounded(int(std::size(common)))]);
        } else if (kind < 95) {
            r.password = QStringLiteral("Shared-%1-Secret").arg(rng.bounded(200));
        } else {
            r.password.clear();
        }
        out << r;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QVLPasswordHealth::Record> vault = records();

    QVLPasswordHealth health;
    QElapsedTimer timer;
    timer.start();
    const QVLPasswordHealth::Report r = health.check(vault);
    report("health check, 10,000 records", double(timer.nsecsElapsed()) / 1e6, "ms", 1000);
    std::printf("  weak %d, reused %d in %d groups, old %d, no password %d\n", r.weakCount(), r.reusedCount(),
                int(r.reused.size()), r.oldCount(), r.noPasswordCount());

    constexpr int kRounds = 20000;
    timer.restart();
    for (int i = 0; i < kRounds; ++i) {
        QVLPasswordStrength::estimate(vault.at(i % kRecords).password, vault.at(i % kRecords).userInputs);
    }
    info("strength estimate, per password", double(timer.nsecsElapsed()) / 1e3 / kRounds, "us");

    QVLPasswordGenerator::Options all;
    all.length = 20;
    timer.restart();
    for (int i = 0; i < kRounds; ++i) {
        QVLPasswordGenerator::generate(all);
    }
    info("generated password, 20 characters", double(timer.nsecsElapsed()) / 1e3 / kRounds, "us");
    all.length = 4;
    timer.restart();
    for (int i = 0; i < kRounds; ++i) {
        QVLPasswordGenerator::generate(all);
    }
    info("generated password, 4 characters of 4 classes", double(timer.nsecsElapsed()) / 1e3 / kRounds, "us");

    QVLPassphraseGenerator::Options words;
    words.includeDigit = true;
    timer.restart();
    for (int i = 0; i < kRounds; ++i) {
        QVLPassphraseGenerator::generate(words);
    }
    info("passphrase, 6 words and a digit", double(timer.nsecsElapsed()) / 1e3 / kRounds, "us");

    const QVLOneTimeCode otp = QVLOneTimeCode::parse(
        QStringLiteral("otpauth://totp/Bench:me?secret=JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP&algorithm=SHA512"));
    timer.restart();
    for (int i = 0; i < kRounds; ++i) {
        otp.codeAt(1700000000 + 30 * i);
    }
    info("one-time code, SHA-512", double(timer.nsecsElapsed()) / 1e3 / kRounds, "us");
    return g_failures == 0 ? 0 : 1;
}
