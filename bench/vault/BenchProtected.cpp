// Figures for protected vaults: the key derivation, unlocking a protected
// vault of 10,000 records to the list text, and converting a 10,000-record
// standard vault into a protected one. The derivation's parameters are fixed
// whatever it measures here.
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRecords = 10000;

int g_failures = 0;

void report(const char* what, double value, double target)
{
    const bool ok = value < target;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-52s %9.1f ms (target < %.0f ms) %s\n", what, value, target, ok ? "ok" : "MISSED");
}

void info(const char* what, double value)
{
    std::printf("%-52s %9.1f ms\n", what, value);
}

QString recordsText(int count)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        records.append(TestVault::record(
            QStringLiteral("Account %1").arg(i),
            { TestVault::field(QStringLiteral("Username"), QStringLiteral("user%1@example.com").arg(i), "1"),
              TestVault::field(QStringLiteral("Password"), QStringLiteral("pw-%1-xq7Tz!kR2m").arg(i)),
              TestVault::field(QStringLiteral("Website"), QStringLiteral("https://site%1.example.com/").arg(i),
                               "1") }));
    }
    return TestVault::recordsText(records);
}

double msSince(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// The median of five derivations.
double derivationMs()
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        if (!QVLFileKey::derive(TestVault::kEmail, TestVault::kPassword)) {
            ++g_failures;
        }
        times.push_back(msSince(t));
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::isolate();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const double derive = derivationMs();
    info("key derivation (Argon2id, 64 MiB, 10 passes; median)", derive);
    const QString records = recordsText(kRecords);

    {
        QVLData vault(dir.filePath(QStringLiteral("Protected.qvld")), QStringLiteral("bench-protected"));
        if (!vault.createProtectedQVLData(TestVault::kEmail, QString(), TestVault::kPassword)
            || vault.addPasswordData(records) <= 0) {
            std::printf("protected vault creation FAILED\n");
            return 1;
        }
        vault.lock();
        QElapsedTimer t;
        t.start();
        const bool unlocked = vault.unlock(TestVault::kEmail, TestVault::kPassword) == QVLData::UnlockResult::Unlocked;
        const double unlockMs = msSince(t);
        const QString list = vault.getAllPasswordData();
        const double total = msSince(t);
        if (!unlocked || QJsonDocument::fromJson(list.toUtf8()).array().size() < kRecords) {
            std::printf("unlock FAILED\n");
            ++g_failures;
        }
        info("  unlock alone", unlockMs);
        report("unlock of 10,000 records to the list text, past derivation", total - derive, 150);
        info("  the same, derivation included", total);
    }
    {
        QVLData vault(dir.filePath(QStringLiteral("Standard.qvld")), QStringLiteral("bench-standard"));
        if (!TestVault::create(vault) || vault.addPasswordData(records) <= 0) {
            std::printf("standard vault creation FAILED\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        const bool done = vault.protectVault(TestVault::kPassword) == QVLData::ChangeResult::Done;
        const double convertMs = msSince(t);
        if (!done) {
            std::printf("conversion FAILED\n");
            ++g_failures;
        }
        report("conversion of 10,000 records, past derivation", convertMs - derive, 2000);
        info("  the same, derivation included", convertMs);
        t.start();
        const bool back = vault.unprotectVault(TestVault::kPassword) == QVLData::ChangeResult::Done;
        info("  back to a standard vault, derivation included", msSince(t));
        if (!back) {
            ++g_failures;
        }
    }
    return g_failures == 0 ? 0 : 1;
}
