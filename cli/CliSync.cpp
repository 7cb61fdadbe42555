#include "cli/CliSync.h"

#include "cli/CliContext.h"
#include "cli/CliTerminal.h"
#include "cli/CliVault.h"
#include "passtools/QVLSecretMemory.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveBase.h"
#include "sync/QVLMergeReport.h"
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

const QString kBothChangedText = QStringLiteral("The vault here and the cloud copy both changed since the last sync: "
                                                "'sync merge' keeps the changes of both.");

// What a merge did, one line for each kind of change it made.
QStringList reportLines(const QVLMergeReport& r)
{
    QStringList lines;
    const auto line = [&lines](int count, const char* text, const QStringList& titles = QStringList()) {
        if (count > 0) {
            QString l = QStringLiteral("  %1 %2").arg(count).arg(QLatin1String(text));
            if (!titles.isEmpty()) {
                l += QStringLiteral(" (%1)").arg(titles.join(QStringLiteral(", ")));
            }
            lines << l;
        }
    };
    line(r.addedHere, "added here, now in the cloud copy too");
    line(r.addedThere, "added in the cloud copy, now here too");
    line(r.changedHere, "changed here");
    line(r.changedThere, "changed in the cloud copy");
    line(r.changedBoth, "changed on both sides, combined field by field");
    line(r.deletedHere, "deleted here, now deleted in the cloud copy");
    line(r.deletedThere, "deleted in the cloud copy, now deleted here");
    line(r.keptDeleted, "kept: deleted on one side, changed on the other", r.keptDeletedTitles);
    line(r.conflicts, "values changed differently on both sides: the newer kept, the other in the record's notes",
         r.conflictTitles);
    line(r.labelsAdded, "labels from the cloud copy");
    return lines;
}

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
        "merge    merges the changes of both sides since the last sync, record by record and field by\n"
        "         field (a value changed on both keeps the newer one and notes the other in the\n"
        "         record), and sends the result: both sides then hold the same vault.\n"
        "The store is the one the program's settings name (Cloud/Endpoint, or the folder Cloud/Folder).\n"
        "With --json: verify {verdict, code, bothChanged}; upload {uploaded}; download {downloaded};\n"
        "merge {merged, report}. Verdicts: in-sync, cloud-newer, local-newer, no-cloud-copy,\n"
        "cloud-too-new; bothChanged: both sides changed since the last sync ('sync merge' keeps both).\n");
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
    const bool both = sync.bothChanged();
    if (action == kVerify) {
        if (ctx.json) {
            ctx.printJson(QJsonObject { { QStringLiteral("verdict"), v.name },
                                        { QStringLiteral("code"), result },
                                        { QStringLiteral("bothChanged"), both } });
        } else {
            ctx.print(both ? kBothChangedText : v.text);
        }
        return CliContext::kExitOk;
    }
    if (action == kMerge) {
        return merge(ctx, vault, sync, result, oper);
    }

    // Upload and download: the other side's changes are never overwritten unasked.
    if (result == QVLSync::kCloudFormatTooNew) {
        return ctx.fail(CliContext::kExitFailure, v.text);
    }
    if (both && !force) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the vault here and the cloud copy both changed since the last sync; 'sync "
                                       "merge' keeps the changes of both (--force %1 over the other side's)")
                            .arg(action == kUpload ? QStringLiteral("uploads") : QStringLiteral("downloads")));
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

int CliSync::merge(CliContext& ctx, CliVault& vault, QVLSync& sync, int result, int oper)
{
    if (oper == kHttpNotFound) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("the cloud has no copy of this vault"));
    }
    if (result == QVLSync::kCloudFormatTooNew) {
        return ctx.fail(CliContext::kExitFailure, verdict(result, oper).text);
    }
    if (result == QVLSync::kNothingToDo) {
        if (ctx.json) {
            ctx.printJson(QJsonObject { { QStringLiteral("merged"), false } });
        } else {
            ctx.message(QStringLiteral("Nothing to merge: the vault and the cloud copy are the same."));
        }
        return CliContext::kExitOk;
    }
    const int rc = vault.beginWrite();
    vault.rollback();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    switch (sync.MergeQVLDataWithSvr()) {
    case QVLSync::kMergeDone:
        break;
    case QVLSync::kMergeNoCloudCopy:
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("the cloud has no copy of this vault"));
    case QVLSync::kMergeCloudFormatTooNew:
        return ctx.fail(CliContext::kExitFailure, verdict(QVLSync::kCloudFormatTooNew, oper).text);
    case QVLSync::kMergePasswordDiffers:
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the two copies use different master passwords, so they were not merged: give "
                                       "this vault the cloud copy's master password ('passwd'), or the other way "
                                       "round, then merge again"));
    case QVLSync::kMergeProtectionDiffers:
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the cloud copy is protected with the master password and this vault is not, so "
                                       "they were not merged: protect this vault ('protect on'), or stop protecting "
                                       "the vault on the other computer, then merge again"));
    case QVLSync::kMergeCloudUnreadable:
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the cloud copy does not open as this account's vault; nothing was changed"));
    case QVLSync::kMergeVaultChanged:
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the vault changed while the merge ran; nothing here was lost: merge again"));
    default:
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the merge failed (%1); the vault and the cloud copy are as they were")
                            .arg(storeFailure(sync.lastOperResult())));
    }
    const QVLMergeReport& report = sync.mergeReport();
    if (ctx.json) {
        ctx.printJson(
            QJsonObject { { QStringLiteral("merged"), true }, { QStringLiteral("report"), report.toJson() } });
    } else {
        QStringList lines = reportLines(report);
        lines.prepend(QStringLiteral("Merged the vault with the cloud copy; both now hold the same records."));
        ctx.print(lines.join(QLatin1Char('\n')));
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
