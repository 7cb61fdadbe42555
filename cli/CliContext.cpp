#include "cli/CliContext.h"

#include "support/SystemUtils.h"
#include "vault/QVLConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString CliContext::kProgramName = QStringLiteral("quiverlock-cli");

CliContext::CliContext(QTextStream& out, QTextStream& err, CliTerminal& terminal)
    : m_out(out)
    , m_err(err)
    , m_terminal(terminal)
{
}

QString CliContext::printable(const QString& text, bool keepLineBreaks)
{
    QString out = text;
    if (keepLineBreaks) {
        out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u == '\n' && keepLineBreaks) {
            continue;
        }
        if (u == '\t' || u == '\n' || u == '\r') {
            c = QLatin1Char(' ');
        } else if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
            c = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

QString CliContext::vaultPath() const
{
    if (!vaultOption.isEmpty()) {
        return QFileInfo(vaultOption).absoluteFilePath();
    }
    return SystemUtils::GetDocumentsDataPath() + QVLConnection::kDataFileName;
}

void CliContext::print(const QString& line)
{
    m_out << line << '\n';
    m_out.flush();
}

void CliContext::message(const QString& line)
{
    if (!quiet && !json) {
        print(line);
    }
}

void CliContext::printJson(const QJsonValue& value)
{
    QJsonDocument doc;
    if (value.isArray()) {
        doc.setArray(value.toArray());
    } else {
        doc.setObject(value.toObject());
    }
    m_out << QString::fromUtf8(doc.toJson(QJsonDocument::Compact)) << '\n';
    m_out.flush();
}

int CliContext::fail(int code, const QString& text)
{
    m_err << kProgramName;
    if (!command.isEmpty()) {
        m_err << ' ' << command;
    }
    m_err << ": " << text << '\n';
    m_err.flush();
    return code;
}

int CliContext::usage(const QString& text)
{
    fail(kExitUsage, text);
    m_err << "Try '" << kProgramName;
    if (!command.isEmpty()) {
        m_err << ' ' << command;
    }
    m_err << " --help'.\n";
    m_err.flush();
    return kExitUsage;
}
