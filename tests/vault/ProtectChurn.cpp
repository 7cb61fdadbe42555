// A child process for the kill tests of protected vaults: it unlocks the vault
// at a path and then, until it is killed, either converts it back and forth
// between a standard and a protected vault ("convert") or changes its master
// password back and forth between two ("passwd"). It prints "ready" once the
// vault is unlocked and a line after every finished step.
//
// Usage: ProtectChurn convert|passwd <vault path> <e-mail> <password> <other password>
#include "vault/QVLData.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: ProtectChurn convert|passwd <vault> <e-mail> <password> <other password>\n");
        return 2;
    }
    const QString mode = args.at(1);
    QVLData vault(args.at(2));
    const QString email = args.at(3);
    QString current = args.at(4);
    QString other = args.at(5);
    // After an earlier kill the vault may hold either password.
    if (vault.unlock(email, current) != QVLData::UnlockResult::Unlocked) {
        std::swap(current, other);
        if (vault.unlock(email, current) != QVLData::UnlockResult::Unlocked) {
            std::fprintf(stderr, "the vault does not open\n");
            return 3;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int step = 0;; ++step) {
        bool ok = false;
        if (mode == QLatin1String("convert")) {
            ok = (vault.isProtected() ? vault.unprotectVault(current) : vault.protectVault(current))
                == QVLData::ChangeResult::Done;
        } else {
            ok = vault.resetPassword(other);
            if (ok) {
                std::swap(current, other);
            }
        }
        if (!ok) {
            std::fprintf(stderr, "step %d failed\n", step);
            return 1;
        }
        std::printf("step %d\n", step);
        std::fflush(stdout);
    }
}
