#pragma once

#include "cli/CliCommand.h"

class CliVault;
class QVLSync;

// "sync": the vault and its copy in the object store. verify tells which
// copy is newer; upload and download replace one with the other, and refuse
// to overwrite changes that only the other side has unless --force. A
// download onto a computer without a vault fetches the account's vault.
// When both sides changed since the last sync, merge keeps the changes of
// both, and upload and download refuse without --force.
class CliSync : public CliCommand
{
public:
    CliSync();

    // What a verify result means: a name for --json and a sentence.
    struct Verdict
    {
        QString name;
        QString text;
    };
    static Verdict verdict(int result, int operResult);
    // Why a request to the store failed, in words.
    static QString storeFailure(int operResult);

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;

private:
    // A download where no vault is yet: the e-mail and password are checked
    // against the cloud copy first.
    int downloadNew(CliContext& ctx);
    // Merges the cloud copy into the vault and sends the result, after a
    // verify that gave result (and the store's answer oper); asks nothing.
    int merge(CliContext& ctx, CliVault& vault, QVLSync& sync, int result, int oper);
    // Progress of transfers on standard error, when that is a terminal.
    static void showProgress(CliContext& ctx, QVLSync& sync);
};
