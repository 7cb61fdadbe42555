#include "appapi/AppOptions.h"

#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "webhost/ScriptText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

const QString kOptionsTemplate = QStringLiteral(
    "{'startwithwindow':'%1','syncdrive':'%2','autolock':'%3','dbpath':'%4','lng':'%5','autochecknewver':'%6',"
    "'hideinminisize':'%7'}");

int intValue(const QString& key, const QString& defaultText)
{
    return AppSettings::value(key, defaultText).toString().toInt();
}

QString textValue(const QString& key, const QString& defaultText = QString())
{
    return AppSettings::value(key, defaultText).toString();
}

// A JSON value as the text the settings keep: numbers without a fraction as
// whole numbers, booleans as true/false, anything else (or nothing) empty.
QString optionText(const QJsonObject& options, const QString& key)
{
    const QJsonValue value = options.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return value.toVariant().toString();
    default:
        return QString();
    }
}

} // namespace

bool AppOptions::startWithWindow()
{
    return intValue(SettingsKeys::kStartWithWindow, QStringLiteral("1")) == 1;
}

int AppOptions::autoLockMinutes()
{
    return intValue(SettingsKeys::kAutoLock, QStringLiteral("0"));
}

bool AppOptions::hideInMinisize()
{
    return intValue(SettingsKeys::kHideInMinisize, QStringLiteral("1")) == 1;
}

QString AppOptions::needRestart()
{
    return textValue(SettingsKeys::kNeedRestart, QStringLiteral("0"));
}

void AppOptions::clearNeedRestart()
{
    AppSettings::setValue(SettingsKeys::kNeedRestart, QString());
}

QString AppOptions::language()
{
    return textValue(SettingsKeys::kLng);
}

QString AppOptions::lastLoginEmail()
{
    return textValue(SettingsKeys::kLastLoginEmail);
}

void AppOptions::setLastLoginEmail(const QString& email)
{
    AppSettings::setValue(SettingsKeys::kLastLoginEmail, email);
}

bool AppOptions::isFirstUseAddImage()
{
    return AppSettings::value(SettingsKeys::kIsFirstUseAddImage, true).toBool();
}

void AppOptions::setFirstUseAddImageDone()
{
    AppSettings::setValue(SettingsKeys::kIsFirstUseAddImage, false);
}

QString AppOptions::lastOpenLabelID()
{
    return textValue(SettingsKeys::kLastOpenLabelID, QStringLiteral("-1"));
}

void AppOptions::setLastOpenLabelID(const QString& id)
{
    AppSettings::setValue(SettingsKeys::kLastOpenLabelID, id);
}

namespace {
bool isListSortOrder(const QString& order)
{
    return order == QLatin1String("title") || order == QLatin1String("changed") || order == QLatin1String("created");
}
} // namespace

QString AppOptions::listSortOrder()
{
    const QString order = textValue(SettingsKeys::kListSortOrder, QStringLiteral("title"));
    return isListSortOrder(order) ? order : QStringLiteral("title");
}

void AppOptions::setListSortOrder(const QString& order)
{
    if (isListSortOrder(order)) {
        AppSettings::setValue(SettingsKeys::kListSortOrder, order);
    }
}

namespace {

// What the generator page may remember: the mode, its numbers, its switches
// and the separator; anything else (a password above all) is dropped.
QJsonObject generatorChoices(const QJsonObject& in)
{
    static const QStringList switches { QStringLiteral("upper"),          QStringLiteral("lower"),
                                        QStringLiteral("special"),        QStringLiteral("digit"),
                                        QStringLiteral("avoidLookAlike"), QStringLiteral("capitalize"),
                                        QStringLiteral("includeDigit") };
    QJsonObject out;
    const QString mode = in.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("password") || mode == QLatin1String("passphrase")) {
        out.insert(QStringLiteral("mode"), mode);
    }
    for (const char* name : { "length", "words" }) {
        const QJsonValue v = in.value(QLatin1String(name));
        if (v.isDouble()) {
            out.insert(QLatin1String(name), qBound(0, v.toInt(), 1000));
        }
    }
    for (const QString& name : switches) {
        if (in.value(name).isBool()) {
            out.insert(name, in.value(name).toBool());
        }
    }
    const QJsonValue separator = in.value(QStringLiteral("separator"));
    if (separator.isString()) {
        out.insert(QStringLiteral("separator"), separator.toString().left(8));
    }
    return out;
}

} // namespace

QString AppOptions::generatorOptions()
{
    const QJsonObject stored
        = QJsonDocument::fromJson(textValue(SettingsKeys::kGeneratorOptions, QString()).toUtf8()).object();
    return QString::fromUtf8(QJsonDocument(generatorChoices(stored)).toJson(QJsonDocument::Compact));
}

void AppOptions::setGeneratorOptions(const QString& options)
{
    const QJsonDocument doc = QJsonDocument::fromJson(options.toUtf8());
    if (doc.isObject()) {
        AppSettings::setValue(
            SettingsKeys::kGeneratorOptions,
            QString::fromUtf8(QJsonDocument(generatorChoices(doc.object())).toJson(QJsonDocument::Compact)));
    }
}

QPoint AppOptions::floatWinPos()
{
    const QStringList parts = textValue(SettingsKeys::kFloatWinPos, QStringLiteral("700,20")).split(QLatin1Char(','));
    return QPoint(parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt());
}

void AppOptions::setFloatWinPos(const QPoint& pos)
{
    AppSettings::setValue(SettingsKeys::kFloatWinPos, QStringLiteral("%1,%2").arg(pos.x()).arg(pos.y()));
}

QString AppOptions::optionsText(const QString& cloudDriveName, const QString& vaultPath, const QString& languageId)
{
    // One pass over the template, so that no value is read as a placeholder.
    return kOptionsTemplate.arg(QString::number(intValue(SettingsKeys::kStartWithWindow, QStringLiteral("1"))),
                                ScriptText::escapeSingleQuoted(cloudDriveName),
                                QString::number(intValue(SettingsKeys::kAutoLock, QStringLiteral("-1"))),
                                ScriptText::escapeSingleQuoted(vaultPath), ScriptText::escapeSingleQuoted(languageId),
                                QString::number(intValue(SettingsKeys::kAutoCheckNewVer, QStringLiteral("1"))),
                                QString::number(intValue(SettingsKeys::kHideInMinisize, QStringLiteral("1"))));
}

AppOptions::Applied AppOptions::applyOptions(const QString& json, const QString& currentCloudDrive)
{
    Applied applied;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return applied;
    }
    const QJsonObject options = doc.object();
    auto settings = AppSettings::open();
    settings->setValue(SettingsKeys::kStartWithWindow, optionText(options, QStringLiteral("startwithwindow")));
    settings->setValue(SettingsKeys::kAutoLock, optionText(options, QStringLiteral("autolock")));
    settings->setValue(SettingsKeys::kAutoCheckNewVer, optionText(options, QStringLiteral("autochecknewver")));
    settings->setValue(SettingsKeys::kLng, optionText(options, QStringLiteral("lng")));
    const QString restart = optionText(options, QStringLiteral("needrestart"));
    settings->setValue(SettingsKeys::kNeedRestart, restart);
    settings->setValue(SettingsKeys::kHideInMinisize, optionText(options, QStringLiteral("hideinminisize")));

    const QString drive = optionText(options, QStringLiteral("syncdrive"));
    applied.cloudDriveChanged = drive.toLower() != currentCloudDrive.toLower();
    applied.cloudDrive = drive;
    applied.restart = restart == QLatin1String("1");
    applied.ok = true;
    return applied;
}
