#include "ScaleData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QXmlStreamWriter>

namespace ScaleData {

namespace {

const char* const kSites[] = { "GitHub",
                               "GitLab",
                               "Amazon",
                               "eBay",
                               "PayPal",
                               "Netflix",
                               "Spotify",
                               "Google",
                               "Microsoft",
                               "Apple",
                               "Dropbox",
                               "Slack",
                               "Zoom",
                               "Twitter",
                               "Facebook",
                               "Instagram",
                               "LinkedIn",
                               "Reddit",
                               "Wikipedia",
                               "Mozilla",
                               "Debian",
                               "Steam",
                               "Epic Games",
                               "Nintendo",
                               "PlayStation",
                               "Xbox",
                               "Twitch",
                               "YouTube",
                               "Deutsche Bank",
                               "Sparkasse",
                               "ING",
                               "N26",
                               "Commerzbank",
                               "Volksbank",
                               "Postbank",
                               "DKB",
                               "Comdirect",
                               "Barclays",
                               "HSBC",
                               "Lloyds",
                               "Santander",
                               "BNP Paribas",
                               "Société Générale",
                               "Crédit Agricole",
                               "Zalando",
                               "Otto",
                               "MediaMarkt",
                               "Saturn",
                               "Lidl",
                               "Aldi",
                               "IKEA",
                               "Booking.com",
                               "Airbnb",
                               "Expedia",
                               "Lufthansa",
                               "Deutsche Bahn",
                               "Flixbus",
                               "Uber",
                               "Lyft",
                               "Bolt",
                               "Telekom",
                               "Vodafone",
                               "O2",
                               "1&1",
                               "Strato",
                               "Hetzner",
                               "OVH",
                               "DigitalOcean",
                               "Linode",
                               "Cloudflare",
                               "Namecheap",
                               "GoDaddy",
                               "Proton Mail",
                               "Tutanota",
                               "Posteo",
                               "mailbox.org",
                               "GMX",
                               "WEB.DE",
                               "Yahoo",
                               "Outlook",
                               "iCloud",
                               "Fritz!Box",
                               "Router",
                               "NAS",
                               "Home Assistant",
                               "Nextcloud",
                               "Bitwarden",
                               "Jira",
                               "Confluence",
                               "Trello",
                               "Notion",
                               "Figma",
                               "Canva",
                               "Adobe",
                               "Autodesk",
                               "JetBrains",
                               "Docker Hub",
                               "npm",
                               "PyPI",
                               "crates.io",
                               "Stack Overflow",
                               "Medium",
                               "Substack",
                               "Patreon",
                               "Kickstarter",
                               "Ärztekammer",
                               "Krankenkasse",
                               "Finanzamt",
                               "ELSTER",
                               "Stadtwerke",
                               "Müller",
                               "Bücherhalle",
                               "Öffi",
                               "Übersetzer",
                               "淘宝",
                               "京东",
                               "支付宝",
                               "微信",
                               "百度",
                               "网易邮箱",
                               "哔哩哔哩",
                               "知乎",
                               "招商银行",
                               "中国银行",
                               "工商银行",
                               "12306",
                               "Coursera",
                               "edX",
                               "Udemy",
                               "Duolingo",
                               "Khan Academy",
                               "Strava",
                               "Garmin",
                               "Fitbit",
                               "Withings",
                               "Komoot",
                               "AllTrails",
                               "Shopify",
                               "Etsy",
                               "AliExpress",
                               "Wish",
                               "Temu",
                               "Vinted",
                               "Kleinanzeigen",
                               "Immobilienscout",
                               "Check24",
                               "Verivox",
                               "Tado",
                               "Philips Hue",
                               "Sonos",
                               "Ring",
                               "Nest",
                               "Arlo",
                               "Eufy",
                               "Workday",
                               "SAP",
                               "Salesforce",
                               "HubSpot",
                               "Zendesk",
                               "Freshdesk",
                               "Asana",
                               "Monday",
                               "ClickUp",
                               "Miro",
                               "Lucidchart",
                               "Overleaf",
                               "Zotero",
                               "Mendeley" };

const char* const kFirst[]
    = { "anna", "ben",    "clara", "david",  "emma", "felix", "greta",    "hannah", "jonas", "lena", "max", "mia",
        "noah", "olivia", "paul",  "sophie", "tim",  "wei",   "xiaoming", "yu",     "zoe",   "li",   "jan", "eva" };
const char* const kLast[] = { "schmidt", "mueller", "weber", "fischer", "meyer", "wagner", "becker", "hoffmann",
                              "schulz",  "koch",    "zhang", "wang",    "chen",  "liu",    "smith",  "jones" };
const char* const kDomains[] = { "example.org", "example.com", "mail.example.net", "posteo.example" };

const char kPasswordChars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#%&*+-=?@_.";

const char* const kNotes[]
    = { "Security question: first pet", "Recovery codes in the safe",           "Shared with the family",
        "Old account, do not delete",   "PIN for the card: see the paper copy", "Created for the project, ask IT" };

// The colours of the editor's palette (ui/js/records.js).
const char* const kPalette[]
    = { "#2f6fed", "#23845a", "#cc3b3b", "#d9822b", "#7b4fd6", "#0f8b8d", "#c2417a", "#5b6475" };

template <typename T, int N> const T& pick(QRandomGenerator& rng, const T (&list)[N])
{
    return list[rng.bounded(N)];
}

QString slug(const QString& site)
{
    QString s;
    for (const QChar c : site.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            s += c;
        }
    }
    return s.isEmpty() ? QStringLiteral("site") : s;
}

QString csvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QJsonObject field(const QString& title, const QString& type, const QString& value)
{
    return QJsonObject { { "Title", title }, { "Type", type }, { "value", value }, { "expiredatas", "0" } };
}

} // namespace

void useHome(const QString& dir)
{
    for (const char* sub : { "config", "data", "cache", "runtime", "Documents" }) {
        QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(sub));
    }
    QFile::setPermissions(dir + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", dir.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (dir + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (dir + QStringLiteral("/runtime")).toLocal8Bit());
}

QVector<Entry> entries(int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QVector<Entry> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        Entry e;
        const QString site = QString::fromUtf8(pick(rng, kSites));
        const int kind = rng.bounded(4);
        // Most titles are the site's name, some with the account they are for.
        e.title = kind == 0 ? site
            : kind == 1     ? QStringLiteral("%1 (%2)").arg(site, QString::fromLatin1(pick(rng, kFirst)))
            : kind == 2     ? QStringLiteral("%1 %2").arg(site).arg(i)
                            : QStringLiteral("%1 – work").arg(site);
        e.user = QStringLiteral("%1.%2%3@%4")
                     .arg(QString::fromLatin1(pick(rng, kFirst)), QString::fromLatin1(pick(rng, kLast)))
                     .arg(rng.bounded(1000))
                     .arg(QString::fromLatin1(pick(rng, kDomains)));
        const int length = 14 + rng.bounded(11);
        for (int c = 0; c < length; ++c) {
            e.password += QLatin1Char(kPasswordChars[rng.bounded(int(sizeof(kPasswordChars) - 1))]);
        }
        e.url
            = QStringLiteral("https://%1%2.example/login").arg(rng.bounded(3) == 0 ? "accounts." : "www.", slug(site));
        if (rng.bounded(5) == 0) {
            e.note = QString::fromLatin1(pick(rng, kNotes));
        }
        out.append(e);
    }
    return out;
}

QByteArray csv(const QVector<Entry>& entries)
{
    QString text = QStringLiteral("name,url,username,password,note\n");
    for (const Entry& e : entries) {
        text += QStringList { csvCell(e.title), csvCell(e.url), csvCell(e.user), csvCell(e.password), csvCell(e.note) }
                    .join(QLatin1Char(','))
            + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QString editorRecords(const QVector<Entry>& entries, const QStringList& labelIds)
{
    QRandomGenerator rng(7);
    QJsonArray records;
    for (const Entry& e : entries) {
        QJsonObject body { { "Fields",
                             QJsonArray { field(QStringLiteral("User name"), QStringLiteral("1"), e.user),
                                          field(QStringLiteral("Password"), QStringLiteral("2"), e.password),
                                          field(QStringLiteral("Website"), QStringLiteral("3"), e.url) } } };
        if (!e.note.isEmpty()) {
            body.insert("Note",
                        QJsonArray { QJsonObject { { "Text", QString::fromLatin1(e.note.toUtf8().toBase64()) } } });
        }
        QStringList labels;
        if (!labelIds.isEmpty()) {
            for (int k = rng.bounded(3); k > 0; --k) {
                const QString id = labelIds.at(rng.bounded(labelIds.size()));
                if (!labels.contains(id)) {
                    labels << id;
                }
            }
        }
        records.append(QJsonObject { { "Title", e.title },
                                     { "Labels", labels.join(QLatin1Char(',')) },
                                     { "IconBGColor", QString::fromLatin1(pick(rng, kPalette)) },
                                     { "Icon", "" },
                                     { "TimeStamp", "" },
                                     { "ExternSeting", "" },
                                     { "Fields", body } });
    }
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

QByteArray keepassXml(const QVector<Entry>& entries)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("KeePassFile");
    xml.writeStartElement("Meta");
    xml.writeTextElement("Generator", "Quiverlock benchmark");
    xml.writeTextElement("DatabaseName", "Benchmark");
    xml.writeEndElement();
    xml.writeStartElement("Root");
    xml.writeStartElement("Group");
    const auto uuid = [](const QByteArray& seed) {
        return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toBase64());
    };
    xml.writeTextElement("UUID", uuid("root"));
    xml.writeTextElement("Name", "Root");
    int i = 0;
    for (const Entry& e : entries) {
        xml.writeStartElement("Entry");
        xml.writeTextElement("UUID", uuid("entry" + QByteArray::number(i++)));
        const auto string = [&xml](const char* key, const QString& value, bool secret = false) {
            xml.writeStartElement("String");
            xml.writeTextElement("Key", QString::fromLatin1(key));
            xml.writeStartElement("Value");
            if (secret) {
                xml.writeAttribute("ProtectInMemory", "True");
            }
            xml.writeCharacters(value);
            xml.writeEndElement();
            xml.writeEndElement();
        };
        string("Title", e.title);
        string("UserName", e.user);
        string("Password", e.password, true);
        string("URL", e.url);
        string("Notes", e.note);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace ScaleData
