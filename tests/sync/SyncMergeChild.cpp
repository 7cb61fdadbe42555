// The merge as a process of its own, for the tests that kill it midway:
//   quiverlock_sync_merge_child <vault file> <e-mail> <step>
// Verifies and merges the vault with its cloud copy (the store the settings
// name), printing the name of each step of the merge as it reaches it; at
// <step> it stops and waits to be killed. "uploading" is the moment the
// merged vault is partly uploaded. Prints "result <n>" when the merge ends.
#include "sync/CloudDriveBase.h"
#include "sync/QVLSync.h"
#include "vault/QVLData.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <vault file> <e-mail> <step>\n", argv[0]);
        return 2;
    }
    const QString stop = QString::fromLocal8Bit(argv[3]);
    const auto reached = [&stop](const QString& step) {
        std::printf("%s\n", qPrintable(step));
        std::fflush(stdout);
        while (step == stop) {
            ::pause();
        }
    };

    QVLData vault(QString::fromLocal8Bit(argv[1]), QStringLiteral("MergeChild"));
    QVLSync sync(QString::fromLocal8Bit(argv[2]), QStringLiteral("en-US"), QStringLiteral("AliYuncs"), &vault);
    sync.setStepHook(reached);
    bool uploading = false;
    QObject::connect(&sync, &QVLSync::onOperProgress, [&](int type, qint64 current, qint64 total) {
        if (type == CloudDriveBase::kProgressUpload && current > 0 && current < total && !uploading) {
            uploading = true;
            reached(QStringLiteral("uploading"));
        }
    });
    sync.VerifyWhickDataFileIsNewer();
    const int result = sync.MergeQVLDataWithSvr();
    std::printf("result %d\n", result);
    std::fflush(stdout);
    return result == QVLSync::kMergeDone ? 0 : 1;
}
