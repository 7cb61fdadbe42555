#include "vault/QVLForeignFormat.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

using Role = QVLForeignFormat::Role;

QString key(const QString& name)
{
    return name.trimmed().toLower();
}

QVLForeignFormat format(const char* id, const char* name, std::initializer_list<QVLForeignFormat::Column> columns,
                        int required)
{
    QVLForeignFormat f;
    f.id = QLatin1String(id);
    f.name = QLatin1String(name);
    f.columns = columns;
    f.required = required;
    return f;
}

QVector<QVLForeignFormat> makeFormats()
{
    QVector<QVLForeignFormat> formats;

    // Bitwarden's CSV (bitwarden.com/help/condition-bitwarden-import/, "Condition a .csv"):
    // folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp.
    // Organisation exports write "collections" in place of "folder"; older ones lack "reprompt".
    formats << format("bitwarden-csv", "Bitwarden (CSV)",
                      { { "type", Role::Dropped },
                        { "name", Role::Title },
                        { "notes", Role::Notes },
                        { "fields", Role::CustomFields },
                        { "login_uri", Role::Url },
                        { "login_username", Role::UserName },
                        { "login_password", Role::Password },
                        { "login_totp", Role::Totp },
                        { "folder", Role::Label },
                        { "collections", Role::Tags },
                        { "favorite", Role::Favourite },
                        { "reprompt", Role::Dropped } },
                      8);

    // KeePassXC's CSV export (its CsvExporter; the header the issue quotes):
    // "Group","Title","Username","Password","URL","Notes","TOTP","Icon","Last Modified","Created".
    // Versions before 2.6 end after "Notes".
    QVLForeignFormat keepass = format("keepassxc-csv", "KeePassXC (CSV)",
                                      { { "Group", Role::Label },
                                        { "Title", Role::Title },
                                        { "Username", Role::UserName },
                                        { "Password", Role::Password },
                                        { "URL", Role::Url },
                                        { "Notes", Role::Notes },
                                        { "TOTP", Role::Totp },
                                        { "Icon", Role::Dropped },
                                        { "Last Modified", Role::Modified },
                                        { "Created", Role::Created } },
                                      6);
    keepass.dropRootGroup = true;
    formats << keepass;

    // 1Password 8's CSV export (support.1password.com/export/):
    // Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes.
    formats << format("1password-csv", "1Password (CSV)",
                      { { "Title", Role::Title },
                        { "Url", Role::Url },
                        { "Username", Role::UserName },
                        { "Password", Role::Password },
                        { "Favorite", Role::Favourite },
                        { "Archived", Role::Dropped },
                        { "Tags", Role::Tags },
                        { "Notes", Role::Notes },
                        { "OTPAuth", Role::Totp } },
                      8);

    // Dashlane's credentials.csv (Bitwarden's help article "Import from Dashlane" quotes
    // its header): username,username2,username3,title,password,note,url,category,otpSecret.
    formats << format("dashlane-csv", "Dashlane (CSV)",
                      { { "username", Role::UserName },
                        { "username2", Role::Extra },
                        { "username3", Role::Extra },
                        { "title", Role::Title },
                        { "password", Role::Password },
                        { "note", Role::Notes },
                        { "url", Role::Url },
                        { "category", Role::Label },
                        { "otpSecret", Role::Totp },
                        { "otpUrl", Role::Totp } },
                      8);

    // Firefox's "Export Logins" (support.mozilla.org, "Export login data from Firefox"):
    // url,username,password,httpRealm,formActionOrigin,guid,timeCreated,timeLastUsed,timePasswordChanged.
    // Times are milliseconds since 1970.
    formats << format("firefox-csv", "Firefox (CSV)",
                      { { "url", Role::Url },
                        { "username", Role::UserName },
                        { "password", Role::Password },
                        { "httpRealm", Role::Extra },
                        { "formActionOrigin", Role::Extra },
                        { "guid", Role::Dropped },
                        { "timeCreated", Role::Created },
                        { "timeLastUsed", Role::Dropped },
                        { "timePasswordChanged", Role::Modified } },
                      6);

    // LastPass's CSV export (the column names of `lpass export --fields`, fig.io/manual/lpass/export,
    // and LastPass's own export): url,username,password,totp,extra,name,grouping,fav.
    // Secure notes carry the address "http://sn"; "extra" holds the notes.
    QVLForeignFormat lastPass = format("lastpass-csv", "LastPass (CSV)",
                                       { { "url", Role::Url },
                                         { "username", Role::UserName },
                                         { "password", Role::Password },
                                         { "extra", Role::Notes },
                                         { "name", Role::Title },
                                         { "grouping", Role::Label },
                                         { "fav", Role::Favourite },
                                         { "totp", Role::Totp } },
                                       7);
    lastPass.secureNoteUrl = true;
    formats << lastPass;

    // Safari's Passwords.csv (developer.apple.com, "Importing data exported from Safari"):
    // Title,URL,Username,Password,Notes,OTPAuth.
    formats << format("safari-csv", "Safari (CSV)",
                      { { "Title", Role::Title },
                        { "URL", Role::Url },
                        { "Username", Role::UserName },
                        { "Password", Role::Password },
                        { "Notes", Role::Notes },
                        { "OTPAuth", Role::Totp } },
                      4);

    // Chrome's, Chromium's and Edge's password export (Google Chrome Help, "Import passwords"):
    // name,url,username,password, and "note" since Chrome 118.
    formats << format("chrome-csv", "Chrome, Chromium, Edge (CSV)",
                      { { "name", Role::Title },
                        { "url", Role::Url },
                        { "username", Role::UserName },
                        { "password", Role::Password },
                        { "note", Role::Notes } },
                      4);

    std::stable_sort(formats.begin(), formats.end(),
                     [](const QVLForeignFormat& a, const QVLForeignFormat& b) { return a.required > b.required; });
    return formats;
}

// The usual column names of hand-made and other programs' files.
const QHash<QString, Role>& genericNames()
{
    static const QHash<QString, Role> names {
        { "title", Role::Title },
        { "name", Role::Title },
        { "username", Role::UserName },
        { "user name", Role::UserName },
        { "user", Role::UserName },
        { "login", Role::UserName },
        { "email", Role::UserName },
        { "e-mail", Role::UserName },
        { "password", Role::Password },
        { "url", Role::Url },
        { "uri", Role::Url },
        { "website", Role::Url },
        { "web site", Role::Url },
        { "notes", Role::Notes },
        { "note", Role::Notes },
        { "extra", Role::Notes },
        { "comment", Role::Notes },
        { "comments", Role::Notes },
        { "totp", Role::Totp },
        { "otp", Role::Totp },
        { "otpauth", Role::Totp },
        { "folder", Role::Label },
        { "group", Role::Label },
        { "grouping", Role::Label },
        { "category", Role::Label },
        { "favorite", Role::Favourite },
        { "favourite", Role::Favourite },
        { "fav", Role::Favourite },
        { "created", Role::Created },
        { "modified", Role::Modified },
        { "last modified", Role::Modified },
    };
    return names;
}

const QVLForeignFormat& genericFormat()
{
    static const QVLForeignFormat generic = [] {
        QVLForeignFormat f;
        f.id = QStringLiteral("generic");
        f.name = QStringLiteral("Generic CSV with column names (title, username, password, url, ...)");
        return f;
    }();
    return generic;
}

// A header of the usual names only: every cell one of them, no meaning
// twice, with a title and a password among them. The program's own rows
// hold values between the names, so they never pass.
bool isGenericHeader(const QStringList& header, QVector<Role>* roles)
{
    QSet<int> seen;
    QVector<Role> out;
    for (const QString& cell : header) {
        const auto it = genericNames().constFind(key(cell));
        if (it == genericNames().constEnd()) {
            return false;
        }
        if (seen.contains(int(*it))) {
            return false;
        }
        seen.insert(int(*it));
        out.append(*it);
    }
    if (!seen.contains(int(Role::Title)) || !seen.contains(int(Role::Password))) {
        return false;
    }
    *roles = out;
    return true;
}

} // namespace

const QVector<QVLForeignFormat>& QVLForeignFormat::all()
{
    static const QVector<QVLForeignFormat> formats = makeFormats();
    return formats;
}

const QVLForeignFormat* QVLForeignFormat::recognise(const QStringList& header, QVector<Role>* roles)
{
    QHash<QString, int> index;
    for (int i = 0; i < header.size(); ++i) {
        index.insert(key(header.at(i)), i);
    }
    for (const QVLForeignFormat& f : all()) {
        bool match = true;
        for (int c = 0; c < f.required && match; ++c) {
            match = index.contains(key(f.columns.at(c).name));
        }
        if (!match) {
            continue;
        }
        QVector<Role> out(header.size(), Role::Extra);
        QSet<QString> taken;
        for (int i = 0; i < header.size(); ++i) {
            const QString k = key(header.at(i));
            for (const Column& column : f.columns) {
                if (key(column.name) == k && !taken.contains(k)) {
                    out[i] = column.role;
                    taken.insert(k);
                    break;
                }
            }
            // An unnamed column has nothing to title a field with.
            if (k.isEmpty()) {
                out[i] = Role::Dropped;
            }
        }
        *roles = out;
        return &f;
    }
    if (isGenericHeader(header, roles)) {
        return &genericFormat();
    }
    return nullptr;
}

QStringList QVLForeignFormat::names()
{
    // In the order users look for them, not the order of recognition.
    QStringList out;
    for (const char* id : { "bitwarden-csv", "keepassxc-csv", "1password-csv", "lastpass-csv", "dashlane-csv",
                            "chrome-csv", "firefox-csv", "safari-csv" }) {
        for (const QVLForeignFormat& f : all()) {
            if (f.id == QLatin1String(id)) {
                out << f.name;
                if (f.id == QLatin1String("bitwarden-csv")) {
                    out << QStringLiteral("Bitwarden (JSON)");
                }
            }
        }
    }
    out << genericFormat().name;
    return out;
}
