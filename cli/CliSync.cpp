#include "cli/CliSync.h"

#include "cli/CliContext.h"
#include "cli/CliTerminal.h"
#include "cli/CliVault.h"
#include "passtools/QVLSecretMemory.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveBase.h"
#include "sync/QVLSync.h"
#include "vault/QVLData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <unistd.h>

namespace {

const QString kForce = QStringLiteral("force");
const QString kVerify = QStringLiteral("verify");
const QString kUpload = QStringLiteral("upload");
const QString kDownload = QStringLiteral("download");
const QString kMerge = QStringLiteral("merge");

constexpr int kHttpNotFound = 404;

} // namespace

CliSync::CliSync()
    : CliCommand(QStringLiteral("sync"), QStringLiteral("verify|upload|download|merge"),
                 QStringLiteral("Sync the vault with its copy in the cloud."), 1, 1)
{
}

QList<QCommandLineOption> CliSync::options() const
{
    return { QCommandLineOption(kForce, QStringLiteral("Upload or download even over changes of the other side.")) };
}

QString CliSync::details() const
{
    return QStringLiteral(
        "verify   tells which copy is newer.\n"
        "upload   sends the vault; refused when the cloud copy has changes this vault lacks.\n"
        "download replaces the vault with the cloud copy; refused when this vault has changes the\n"
        "         cloud copy lacks. Without a vault here it fetches the vault of --email.\n"
        "merge    merges the changes of both sides.\n"
        "The store is the one the program's settings name (Cloud/Endpoint, or the folder Cloud/Folder).\n"
        "With --json: verify {verdict, code}; upload {uploaded}; download {downloaded}. Verdicts:\n"
        "in-sync, cloud-newer, local-newer, no-cloud-copy, cloud-too-new.\n");
}

CliSync::Verdict CliSync::verdict(int result, int operResult)
{
    if (result == QVLSync::kLocalNewer && operResult == kHttpNotFound) {
        return { QStringLiteral("no-cloud-copy"),
                 QStringLiteral("The cloud has no copy yet: 'sync upload' sends one.") };
    }
    switch (result) {
    case QVLSync::kCloudNewer:
        return { QStringLiteral("cloud-newer"), QStringLiteral("The cloud copy is newer: 'sync download' takes it.") };
    case QVLSync::kLocalNewer:
        return { QStringLiteral("local-newer"), QStringLiteral("The vault here is newer: 'sync upload' sends it.") };
    case QVLSync::kCloudFormatTooNew:
        return { QStringLiteral("cloud-too-new"),
                 QStringLiteral("The cloud copy comes from a newer version of Quiverlock: update this one first.") };
    default:
        return { QStringLiteral("in-sync"), QStringLiteral("The vault and the cloud copy are the same.") };
    }
}

QString CliSync::storeFailure(int operResult)
{
    switch (operResult) {
    case CloudDriveBase::kOperNetworkError:
        return QStringLiteral("the cloud store cannot be reached");
    case CloudDriveBase::kOperTimeout:
        return QStringLiteral("the cloud store did not answer in time");
    case CloudDriveBase::kOperLocalFileError:
        return QStringLiteral("a local file could not be read or written");
    case CloudDriveBase::kOperBadAnswer:
        return QStringLiteral("the cloud store's answer failed its checks");
    case CloudDriveBase::kOperNotConfigured:
        return QStringLiteral("no cloud store is set up (settings Cloud/Endpoint or Cloud/Folder, and the secret key)");
    case CloudDriveBase::kOperBadRequest:
        return QStringLiteral("the request could not be sent");
    default:
        return QStringLiteral("the cloud store answered with status %1").arg(QString::number(operResult));
    }
}

void CliSync::showProgress(CliContext& ctx, QVLSync& sync)
{
    if (ctx.quiet || ctx.json || isatty(STDERR_FILENO) != 1) {
        return;
    }
    QObject::connect(&sync, &QVLSync::onOperProgress, [&ctx](int type, qint64 current, qint64 total) {
        if (total <= 0 || (type != CloudDriveBase::kProgressDownload && type != CloudDriveBase::kProgressUpload)) {
            return;
        }
        ctx.err() << '\r' << (type == CloudDriveBase::kProgressUpload ? "Uploading " : "Downloading ")
                  << int(current * 100 / total) << '%';
        if (current >= total) {
            ctx.err() << '\n';
        }
        ctx.err().flush();
    });
}

int CliSync::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args)
{
    const QString action = args.first().toLower();
    if (action != kVerify && action != kUpload && action != kDownload && action != kMerge) {
        return ctx.usage(QStringLiteral("unknown action '%1' (verify, upload, download or merge)").arg(args.first()));
    }
    const bool force = parser.isSet(kForce);
    if (force && action != kUpload && action != kDownload) {
        return ctx.usage(QStringLiteral("--force is for upload and download"));
    }
    if (action == kDownload && !QFileInfo::exists(ctx.vaultPath())) {
        return downloadNew(ctx);
    }
    if (action == kMerge) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("this build cannot merge the two copies"));
    }

    CliVault vault(ctx);
    int rc = vault.open();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    QVLSync sync(&vault.data());
    showProgress(ctx, sync);
    const int result = sync.VerifyWhickDataFileIsNewer();
    const int oper = sync.lastOperResult();
    if (oper != CloudDriveBase::kOperOk && oper != kHttpNotFound) {
        return ctx.fail(CliContext::kExitFailure, storeFailure(oper));
    }
    const Verdict v = verdict(result, oper);
    if (action == kVerify) {
        if (ctx.json) {
            ctx.printJson(QJsonObject { { QStringLiteral("verdict"), v.name }, { QStringLiteral("code"), result } });
        } else {
            ctx.print(v.text);
        }
        return CliContext::kExitOk;
    }

    // Upload and download: the other side's changes are never overwritten unasked.
    if (result == QVLSync::kCloudFormatTooNew) {
        return ctx.fail(CliContext::kExitFailure, v.text);
    }
    if (action == kUpload) {
        if (result == QVLSync::kCloudNewer && !force) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("the cloud copy has changes this vault lacks; 'sync download' takes them "
                                           "(--force uploads over them)"));
        }
        // "The same" also holds when this vault changed within the second of the last sync (the
        // engine's times are whole seconds): sending it again loses nothing, skipping it might.
        rc = vault.beginWrite();
        vault.rollback();
        if (rc != CliContext::kExitOk) {
            return rc;
        }
        if (!sync.UploadQVLDataToSvr()) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("the upload failed: %1").arg(storeFailure(sync.lastOperResult())));
        }
        if (ctx.json) {
            ctx.printJson(QJsonObject { { QStringLiteral("uploaded"), true } });
        } else {
            ctx.message(QStringLiteral("Uploaded the vault."));
        }
        return CliContext::kExitOk;
    }

    if (oper == kHttpNotFound) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("the cloud has no copy of this vault"));
    }
    if (result == QVLSync::kLocalNewer && !force) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("this vault has changes the cloud copy lacks; 'sync upload' sends them "
                                       "(--force downloads over them)"));
    }
    if (result == QVLSync::kNothingToDo && !force) {
        ctx.message(QStringLiteral("Nothing to download: the cloud copy is the same."));
        return CliContext::kExitOk;
    }
    rc = vault.beginWrite();
    vault.rollback();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (!sync.DownloadQVLDataFromSvr()) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("the download failed; the vault is as it was"));
    }
    const bool samePassword = vault.data().checkPassword(vault.email(), vault.masterPassword());
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("downloaded"), true } });
    } else {
        ctx.message(QStringLiteral("Downloaded the cloud copy."));
    }
    if (!samePassword && !ctx.quiet) {
        ctx.err() << "Note: the downloaded vault has another master password (changed on another computer).\n";
        ctx.err().flush();
    }
    return CliContext::kExitOk;
}

int CliSync::downloadNew(CliContext& ctx)
{
    const QString path = ctx.vaultPath();
    const QString email = ctx.email.trimmed();
    if (email.isEmpty()) {
        return ctx.usage(QStringLiteral("there is no vault at %1; --email names the account to download")
                             .arg(QDir::toNativeSeparators(path)));
    }
    if (!QFileInfo(path).dir().exists()) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("no folder %1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    }
    QString password;
    if (!ctx.terminal().readSecret(QStringLiteral("Master password for %1: ").arg(email), &password)) {
        return ctx.fail(CliContext::kExitUsage, QStringLiteral("no master password given"));
    }
    QVLData data(path);
    QVLSync sync(email, SystemUtils::GetLocaleName(0), QVLSync::kDriveName, &data);
    showProgress(ctx, sync);
    const int result = sync.VerifyWhickDataFileIsNewer();
    const int oper = sync.lastOperResult();
    int rc = CliContext::kExitOk;
    if (oper == kHttpNotFound) {
        rc = ctx.fail(CliContext::kExitFailure, QStringLiteral("the cloud holds no vault for %1").arg(email));
    } else if (oper != CloudDriveBase::kOperOk) {
        rc = ctx.fail(CliContext::kExitFailure, storeFailure(oper));
    } else if (result == QVLSync::kCloudFormatTooNew) {
        rc = ctx.fail(CliContext::kExitFailure, verdict(result, oper).text);
    } else if (QVLSync::checkUserPSWFromServer(email, password) != 0) {
        rc = ctx.fail(CliContext::kExitWrongPassword, QStringLiteral("wrong e-mail or password"));
    } else if (!sync.DownloadQVLDataFromSvr()) {
        rc = ctx.fail(CliContext::kExitFailure, QStringLiteral("the download failed"));
    } else if (!data.checkPassword(email, password)) {
        // The cloud's verify code weighs only the password's first bytes; the vault itself decides.
        data.closeDatabase();
        QFile::remove(path);
        rc = ctx.fail(CliContext::kExitWrongPassword, QStringLiteral("wrong e-mail or password"));
    } else {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (ctx.json) {
            ctx.printJson(QJsonObject { { QStringLiteral("downloaded"), true } });
        } else {
            ctx.message(QStringLiteral("Downloaded the vault of %1 to %2").arg(email, QDir::toNativeSeparators(path)));
        }
    }
    QVLSecretMemory::wipe(password);
    data.closeDatabase();
    return rc;
}
