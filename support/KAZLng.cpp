#include "support/KAZLng.h"

#include "support/AppSettings.h"
#include "support/KAZLog.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

const QString KAZLng::kMarker = QStringLiteral("/*{translate below}*/");
const QString KAZLng::kLoadFailureText = QStringLiteral("Error to load language file!");

KAZLng& KAZLng::instance()
{
    static KAZLng lng;
    return lng;
}

KAZLng::LoadFailureNotice& KAZLng::loadFailureNotice()
{
    static LoadFailureNotice notice;
    return notice;
}

void KAZLng::setLoadFailureNotice(LoadFailureNotice notice)
{
    loadFailureNotice() = std::move(notice);
}

KAZLng::KAZLng() = default;
KAZLng::~KAZLng() = default;

void KAZLng::reset()
{
    m_data.clear();
    m_filePath.clear();
    m_languageId.clear();
    m_languageIdRead = false;
}

QString KAZLng::getLngDir() const
{
    return m_lngDir.isEmpty() ? SystemUtils::GetProgramDataPath() + QStringLiteral("lng/") : m_lngDir;
}

void KAZLng::setLngDir(const QString& dir)
{
    m_lngDir = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    reset();
}

QString KAZLng::findLngFolder(const QString& id) const
{
    const QString shortId = id.left(2);
    if (!shortId.isEmpty() && QFileInfo(getLngDir() + shortId).isDir()) {
        return shortId;
    }
    const QString locale = SystemUtils::GetLocaleName(0);
    if (id == locale) {
        return QStringLiteral("en");
    }
    if (QFileInfo(getLngDir() + locale).isDir()) {
        return locale;
    }
    return findLngFolder(locale);
}

QString KAZLng::getLngFilePath()
{
    if (!m_filePath.isEmpty()) {
        return m_filePath;
    }
    const QString fileName = QStringLiteral("/language.lng");
    QString id = SystemUtils::GetCommandLineValue(QStringLiteral("/lng"));
    if (id.isEmpty()) {
        id = AppSettings::value(SettingsKeys::kLng).toString();
    }
    QString path = id.isEmpty() ? QString() : getLngDir() + id + fileName;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        path = getLngDir() + findLngFolder(id) + fileName;
    }
    if (!QFileInfo(path).isFile()) {
        if (const LoadFailureNotice& notice = loadFailureNotice()) {
            notice(QCoreApplication::applicationName(), kLoadFailureText);
        } else {
            qWarning("%s", qPrintable(kLoadFailureText));
        }
        QCoreApplication::quit();
    }
    m_filePath = path;
    KAZ_LOG_DEBUG(QStringLiteral("language file %1").arg(path).toLocal8Bit().constData());
    return m_filePath;
}

QString KAZLng::getLanguageData()
{
    if (!m_data.isEmpty()) {
        return m_data;
    }
    QFile file(getLngFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QString text = QString::fromUtf8(file.readAll());
    const int marker = text.indexOf(kMarker);
    m_data = marker >= 0 ? text.mid(marker + kMarker.size() + 1) : text.mid(kMarker.size());
    return m_data;
}

QString KAZLng::getLanguageID()
{
    if (!m_languageIdRead) {
        QSettings ini(getLngFilePath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        m_languageId = ini.value(QStringLiteral("LANGUAGE/ID")).toString();
        m_languageIdRead = true;
    }
    return m_languageId;
}

QStringList KAZLng::getLngFileList() const
{
    QStringList files;
    QDirIterator it(getLngDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().suffix().toLower() == QLatin1String("lng")) {
            files << it.fileInfo().absoluteFilePath();
        }
    }
    return files;
}

QString KAZLng::translate(const QString& key, const QString& defaultText)
{
    const QJsonDocument doc = QJsonDocument::fromJson(getLanguageData().toUtf8());
    if (!doc.isArray() || doc.array().isEmpty()) {
        return defaultText;
    }
    const QJsonArray entry = doc.array().first().toObject().value(key).toArray();
    if (entry.isEmpty()) {
        return defaultText;
    }
    // QJsonObject keeps its members in key order.
    const QJsonObject inner = entry.first().toObject();
    if (inner.isEmpty()) {
        return defaultText;
    }
    return inner.begin().value().toVariant().toString();
}
