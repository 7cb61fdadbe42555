#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

// The built quiverlock-cli run as its own process, as a user's shell or a
// script runs it: arguments, standard input, and what comes back.
struct CliResult
{
    int code = -1;
    QString out;
    QString err;

    QJsonDocument json() const { return QJsonDocument::fromJson(out.toUtf8()); }
};

class CliProcess
{
public:
    static QString program() { return QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock-cli"); }

    // Runs the tool with args and input on its standard input (closed after
    // it, so a second question finds the end of input), in the test's
    // environment (its private home).
    static CliResult run(const QStringList& args, const QByteArray& input = QByteArray(), int timeoutMs = 60000)
    {
        QProcess p;
        p.setProgram(program());
        p.setArguments(args);
        p.start();
        CliResult r;
        if (!p.waitForStarted(timeoutMs)) {
            return r;
        }
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};
