#include "vault/QVLPassword.h"

#include "passtools/QVLPasswordGenerator.h"
#include "support/SystemUtils.h"
#include "vault/KAZAES.h"

#include <QRegularExpression>

namespace {

constexpr int kHashLength = 32;
constexpr int kClassCount = QVLPasswordGenerator::ClassCount;

} // namespace

QVLPassword& QVLPassword::instance()
{
    static QVLPassword password;
    return password;
}

QVLPassword::QVLPassword() = default;
QVLPassword::~QVLPassword() = default;

QString QVLPassword::deriveKey(const QString& passwordHash)
{
    if (passwordHash.size() != kHashLength) {
        return QString();
    }
    QString even;
    even.reserve(kHashLength / 2);
    for (int i = 0; i < kHashLength; i += 2) {
        even.append(passwordHash.at(i));
    }
    return SystemUtils::Md5Hex(even);
}

void QVLPassword::setKey(const QString& passwordHash)
{
    const QString derived = deriveKey(passwordHash);
    if (!derived.isEmpty()) {
        m_key = derived;
    }
}

QString QVLPassword::encrypt(const QString& text, const QString& key)
{
    if (key.isEmpty()) {
        return text;
    }
    return KAZLIB::KAZAES(key.toLocal8Bit()).encryptString(text);
}

QString QVLPassword::decrypt(const QString& text, const QString& key)
{
    if (key.isEmpty()) {
        return text;
    }
    return KAZLIB::KAZAES(key.toLocal8Bit()).decryptString(text);
}

QString QVLPassword::getRandPassword(int iLen, bool bIncludeUpercaseChar, bool bIncludeLowercaseChar,
                                     bool bIncludeSpecialChar, bool bIncludeNumber) const
{
    QVLPasswordGenerator::Options options;
    options.length = qBound(kMinPasswordLength, iLen, kMaxPasswordLength);
    options.upper = bIncludeUpercaseChar;
    options.lower = bIncludeLowercaseChar;
    options.special = bIncludeSpecialChar;
    options.digit = bIncludeNumber;
    return QVLPasswordGenerator::generate(options);
}

QString QVLPassword::mapToCharClasses(const QString& text, bool upper, bool lower, bool special, bool digit)
{
    const bool enabled[kClassCount] = { upper, lower, special, digit };
    QString out(text.size(), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i) {
        out[i] = text.at(text.size() - 1 - i);
    }
    int previous = 0;
    for (int i = 0; i < out.size(); ++i) {
        int cls = out.at(i).unicode() % kClassCount;
        while (cls < kClassCount && !enabled[cls]) {
            ++cls;
        }
        if (cls == kClassCount) {
            continue;
        }
        const QString pool = QVLPasswordGenerator::pool(cls);
        const QChar placed = pool.at(previous % pool.size());
        out[i] = placed;
        previous = placed.unicode();
    }
    static const QRegularExpression upperChars(QStringLiteral("[A-Z]"));
    static const QRegularExpression lowerChars(QStringLiteral("[a-z]"));
    static const QRegularExpression digitChars(QStringLiteral("[0-9]"));
    if (!upper) {
        out.remove(upperChars);
    }
    if (!lower) {
        out.remove(lowerChars);
    }
    if (!digit) {
        out.remove(digitChars);
    }
    return out;
}
