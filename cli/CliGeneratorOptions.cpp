#include "cli/CliGeneratorOptions.h"

#include "cli/CliContext.h"
#include "passtools/QVLPassphraseGenerator.h"
#include "passtools/QVLPasswordGenerator.h"

#include <QCommandLineParser>

namespace {

const QString kLength = QStringLiteral("length");
const QString kLower = QStringLiteral("lower");
const QString kUpper = QStringLiteral("upper");
const QString kNumeric = QStringLiteral("numeric");
const QString kSpecial = QStringLiteral("special");
const QString kExcludeSimilar = QStringLiteral("exclude-similar");
const QString kWords = QStringLiteral("words");
const QString kSeparator = QStringLiteral("separator");
const QString kCapitalize = QStringLiteral("capitalize");
const QString kDigit = QStringLiteral("digit");

const QStringList& passwordOptions()
{
    static const QStringList names { kLength, kLower, kUpper, kNumeric, kSpecial, kExcludeSimilar };
    return names;
}

const QStringList& passphraseOptions()
{
    static const QStringList names { kSeparator, kCapitalize, kDigit };
    return names;
}

} // namespace

QList<QCommandLineOption> CliGeneratorOptions::options()
{
    return {
        QCommandLineOption({ QStringLiteral("L"), kLength },
                           QStringLiteral("Length of the password, %1 to %2 (default %3).")
                               .arg(QString::number(QVLPasswordGenerator::kMinLength),
                                    QString::number(QVLPasswordGenerator::kMaxLength), QString::number(kDefaultLength)),
                           QStringLiteral("LEN")),
        QCommandLineOption({ QStringLiteral("l"), kLower }, QStringLiteral("Use lower-case letters.")),
        QCommandLineOption({ QStringLiteral("U"), kUpper }, QStringLiteral("Use upper-case letters.")),
        QCommandLineOption({ QStringLiteral("n"), kNumeric }, QStringLiteral("Use digits.")),
        QCommandLineOption({ QStringLiteral("s"), kSpecial }, QStringLiteral("Use special characters.")),
        QCommandLineOption(kExcludeSimilar, QStringLiteral("Leave out look-alike characters (I l 1 O 0).")),
        QCommandLineOption(kWords,
                           QStringLiteral("A passphrase of N words (%1 to %2) instead of a password.")
                               .arg(QString::number(QVLPassphraseGenerator::kMinWords),
                                    QString::number(QVLPassphraseGenerator::kMaxWords)),
                           QStringLiteral("N")),
        QCommandLineOption(kSeparator, QStringLiteral("Put S between the words (default \"-\")."), QStringLiteral("S")),
        QCommandLineOption(kCapitalize, QStringLiteral("Start every word with a capital letter.")),
        QCommandLineOption(kDigit, QStringLiteral("Put a digit after one of the words.")),
    };
}

QString CliGeneratorOptions::details()
{
    return QStringLiteral("With none of -l, -U, -n and -s, all four kinds of characters are used; every kind\n"
                          "chosen appears at least once.\n");
}

bool CliGeneratorOptions::anyGiven(const QCommandLineParser& parser)
{
    for (const QString& name : passwordOptions() + passphraseOptions() + QStringList { kWords }) {
        if (parser.isSet(name)) {
            return true;
        }
    }
    return false;
}

int CliGeneratorOptions::generate(CliContext& ctx, const QCommandLineParser& parser, QString* password,
                                  double* entropyBits)
{
    const auto intValue = [&](const QString& name, int min, int max, int* value) {
        bool ok = false;
        const int n = parser.value(name).toInt(&ok);
        if (!ok || n < min || n > max) {
            ctx.usage(QStringLiteral("--%1 takes a whole number from %2 to %3")
                          .arg(name, QString::number(min), QString::number(max)));
            return false;
        }
        *value = n;
        return true;
    };
    if (parser.isSet(kWords)) {
        for (const QString& name : passwordOptions()) {
            if (parser.isSet(name)) {
                return ctx.usage(QStringLiteral("--%1 is for passwords, not passphrases (--words)").arg(name));
            }
        }
        QVLPassphraseGenerator::Options options;
        if (!intValue(kWords, QVLPassphraseGenerator::kMinWords, QVLPassphraseGenerator::kMaxWords, &options.words)) {
            return CliContext::kExitUsage;
        }
        if (parser.isSet(kSeparator)) {
            options.separator = parser.value(kSeparator);
        }
        options.capitalize = parser.isSet(kCapitalize);
        options.includeDigit = parser.isSet(kDigit);
        *password = QVLPassphraseGenerator::generate(options);
        *entropyBits = QVLPassphraseGenerator::entropyBits(options);
        return CliContext::kExitOk;
    }
    for (const QString& name : passphraseOptions()) {
        if (parser.isSet(name)) {
            return ctx.usage(QStringLiteral("--%1 is for passphrases: give --words too").arg(name));
        }
    }
    QVLPasswordGenerator::Options options;
    options.length = kDefaultLength;
    if (parser.isSet(kLength)
        && !intValue(kLength, QVLPasswordGenerator::kMinLength, QVLPasswordGenerator::kMaxLength, &options.length)) {
        return CliContext::kExitUsage;
    }
    options.lower = parser.isSet(kLower);
    options.upper = parser.isSet(kUpper);
    options.digit = parser.isSet(kNumeric);
    options.special = parser.isSet(kSpecial);
    options.avoidLookAlike = parser.isSet(kExcludeSimilar);
    *password = QVLPasswordGenerator::generate(options);
    *entropyBits = QVLPasswordGenerator::entropyBits(options);
    return CliContext::kExitOk;
}
