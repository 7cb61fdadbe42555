#include "cli/CliRecordChanges.h"

#include "cli/CliContext.h"
#include "cli/CliGeneratorOptions.h"
#include "cli/CliTerminal.h"
#include "cli/CliVault.h"
#include "passtools/QVLOneTimeCode.h"
#include "passtools/QVLSecretMemory.h"
#include "vault/QVLData.h"

#include <QCommandLineParser>

namespace {

const QString kTitle = QStringLiteral("title");
const QString kUser = QStringLiteral("user");
const QString kUrl = QStringLiteral("url");
const QString kTotp = QStringLiteral("totp");
const QString kGenerate = QStringLiteral("generate");
const QString kPasswordPrompt = QStringLiteral("password-prompt");
const QString kLabel = QStringLiteral("label");
const QString kNote = QStringLiteral("note");
const QString kStar = QStringLiteral("star");
const QString kUnstar = QStringLiteral("unstar");
const QString kRestore = QStringLiteral("restore");

// Sets the value of field index, or appends a new field when there is none.
void setField(CliRecord& record, int index, const QString& title, const QString& type, const QString& value)
{
    if (index >= 0) {
        record.fields[index].value = value;
        return;
    }
    record.fields << CliRecord::Field { title, type, value, QJsonObject() };
}

} // namespace

CliRecordChanges::~CliRecordChanges()
{
    if (m_password) {
        QVLSecretMemory::wipe(*m_password);
    }
}

QList<QCommandLineOption> CliRecordChanges::options(bool forEdit)
{
    QList<QCommandLineOption> list;
    if (forEdit) {
        list << QCommandLineOption(kTitle, QStringLiteral("A new title."), QStringLiteral("T"));
    }
    list << QCommandLineOption(kUser, QStringLiteral("The user name."), QStringLiteral("U"))
         << QCommandLineOption(kUrl, QStringLiteral("The web address."), QStringLiteral("URL"))
         << QCommandLineOption(kTotp, QStringLiteral("The one-time code: an otpauth:// link or a Base32 secret."),
                               QStringLiteral("URI"))
         << QCommandLineOption({ QStringLiteral("g"), kGenerate },
                               QStringLiteral("Generate the password (see the generator's options below)."))
         << QCommandLineOption({ QStringLiteral("p"), kPasswordPrompt },
                               QStringLiteral("Ask for the password (typed without echo)."))
         << QCommandLineOption(kLabel,
                               forEdit ? QStringLiteral("The record's labels are these (may be given more than once; "
                                                        "\"\" for none). A new name adds a label.")
                                       : QStringLiteral("Put the record under this label (may be given more than "
                                                        "once). A new name adds a label."),
                               QStringLiteral("L"))
         << QCommandLineOption(kNote,
                               forEdit ? QStringLiteral("The record's note is this (\"\" for none).")
                                       : QStringLiteral("A note."),
                               QStringLiteral("N"))
         << QCommandLineOption(kStar, QStringLiteral("Star the record."));
    if (forEdit) {
        list << QCommandLineOption(kUnstar, QStringLiteral("Take the star away."))
             << QCommandLineOption(kRestore, QStringLiteral("Take the record out of the trash."));
    }
    return list + CliGeneratorOptions::options();
}

QString CliRecordChanges::details(bool forEdit)
{
    QString text = QStringLiteral(
        "Passwords never travel on the command line: -p reads the password from the terminal\n"
        "without echo, or the line after the master password when standard input is not a terminal.\n");
    if (forEdit) {
        text += QStringLiteral("A value goes into the record's field of that kind; a record without one gets a new\n"
                               "field. Generic fields (from an import) take the type they are shown as.\n");
    }
    return text + CliGeneratorOptions::details();
}

int CliRecordChanges::parse(CliContext& ctx, const QCommandLineParser& parser)
{
    if (parser.isSet(kTitle)) {
        m_title = parser.value(kTitle).trimmed();
        if (m_title->isEmpty()) {
            return ctx.usage(QStringLiteral("the title must not be empty"));
        }
    }
    if (parser.isSet(kUser)) {
        m_user = parser.value(kUser);
    }
    if (parser.isSet(kUrl)) {
        m_url = parser.value(kUrl).trimmed();
    }
    if (parser.isSet(kTotp)) {
        m_otp = parser.value(kTotp).trimmed();
        if (!m_otp->isEmpty()) {
            const QVLOneTimeCode otp = QVLOneTimeCode::parse(*m_otp);
            if (!otp.isValid()) {
                return ctx.usage(QStringLiteral("--totp: %1").arg(otp.error().text));
            }
        }
    }
    if (parser.isSet(kNote)) {
        m_note = parser.value(kNote);
    }
    if (parser.isSet(kStar) && parser.isSet(kUnstar)) {
        return ctx.usage(QStringLiteral("--star and --unstar exclude each other"));
    }
    if (parser.isSet(kStar)) {
        m_star = true;
    } else if (parser.isSet(kUnstar)) {
        m_star = false;
    }
    m_restore = parser.isSet(kRestore);
    if (parser.isSet(kLabel)) {
        QStringList names;
        for (const QString& name : parser.values(kLabel)) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty() && !names.contains(trimmed)) {
                names << trimmed;
            }
        }
        m_labelNames = names;
    }

    const bool generate = parser.isSet(kGenerate);
    if (generate && parser.isSet(kPasswordPrompt)) {
        return ctx.usage(QStringLiteral("--generate and --password-prompt exclude each other"));
    }
    if (!generate && CliGeneratorOptions::anyGiven(parser)) {
        return ctx.usage(QStringLiteral("the generator's options need --generate"));
    }
    if (generate) {
        QString password;
        double bits = 0;
        const int rc = CliGeneratorOptions::generate(ctx, parser, &password, &bits);
        if (rc != CliContext::kExitOk) {
            return rc;
        }
        m_password = password;
        QVLSecretMemory::wipe(password);
        m_generated = true;
    }
    m_prompt = parser.isSet(kPasswordPrompt);
    return CliContext::kExitOk;
}

int CliRecordChanges::readPassword(CliContext& ctx)
{
    if (!m_prompt) {
        return CliContext::kExitOk;
    }
    QString password;
    if (!ctx.terminal().readSecret(QStringLiteral("Password of the record: "), &password)) {
        return ctx.fail(CliContext::kExitUsage, QStringLiteral("no password given for the record"));
    }
    m_password = password;
    QVLSecretMemory::wipe(password);
    return CliContext::kExitOk;
}

bool CliRecordChanges::isEmpty() const
{
    return !m_title && !m_user && !m_url && !m_otp && !m_password && !m_note && !m_star && !m_labelNames && !m_restore;
}

int CliRecordChanges::resolveLabels(CliContext& ctx, CliVault& vault, QMap<QString, QString>& labels)
{
    m_knownLabelIds = labels.keys();
    if (!m_labelNames) {
        return CliContext::kExitOk;
    }
    for (const QString& name : *m_labelNames) {
        QString id = CliVault::labelId(labels, name);
        if (id.isEmpty()) {
            const int added = vault.data().addNewLabel(name);
            if (added < 0) {
                return ctx.fail(CliContext::kExitFailure,
                                QStringLiteral("the label \"%1\" could not be added").arg(name));
            }
            id = QString::number(added);
            labels.insert(id, name);
            ctx.message(QStringLiteral("Added label \"%1\".").arg(CliContext::printable(name)));
        }
        if (!m_labelIds.contains(id)) {
            m_labelIds << id;
        }
    }
    return CliContext::kExitOk;
}

void CliRecordChanges::applyTo(CliRecord& record) const
{
    if (m_title) {
        record.title = *m_title;
    }
    if (m_user) {
        setField(record, record.userNameField(CliVault::userNameTitle()), CliVault::userNameTitle(), CliRecord::kText,
                 *m_user);
    }
    if (m_password) {
        setField(record, record.firstFieldOfType(CliRecord::kPassword, false), CliVault::passwordTitle(),
                 CliRecord::kPassword, *m_password);
    }
    if (m_url) {
        setField(record, record.firstFieldOfType(CliRecord::kUrl, false), CliVault::websiteTitle(), CliRecord::kUrl,
                 *m_url);
    }
    if (m_otp) {
        setField(record, record.firstFieldOfType(CliRecord::kOneTimeCode, false), CliVault::oneTimeCodeTitle(),
                 CliRecord::kOneTimeCode, *m_otp);
    }
    if (m_note) {
        record.notes = m_note->isEmpty() ? QStringList() : QStringList { *m_note };
    }
    if (m_star) {
        record.star = *m_star;
    }
    if (m_labelNames) {
        // Ids that name no label (a deleted one, a special value) stay, as the pages keep them.
        QStringList ids;
        for (const QString& id : record.labelIds) {
            if (!m_knownLabelIds.contains(id)) {
                ids << id;
            }
        }
        for (const QString& id : m_labelIds) {
            if (!ids.contains(id)) {
                ids << id;
            }
        }
        record.labelIds = ids;
    }
    if (m_restore) {
        record.deleted = false;
    }
}
