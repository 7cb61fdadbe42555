#include "vault/QVLPassword.h"

#include "support/SystemUtils.h"
#include "vault/KAZAES.h"
#include "vault/QVLClock.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr int kHashLength = 32;
constexpr int kClassCount = 4;

const char* const kPools[kClassCount] = {
    "CDEFBIJKLNOAXWYZPQRSTUVMGH", // upper case
    "mqrgnabcfpyzjkldosehivxwtu", // lower case
    "?&!@%*-/+#$=", // special
    "2781459036", // digits
};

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
    // The draw is seeded with the low 32 bits of the time, so one millisecond
    // always gives the same password.
    const qint64 seedTime = QVLClock::currentMSecsSinceEpoch();
    QRandomGenerator generator(static_cast<quint32>(seedTime));
    const qint64 now = QVLClock::currentMSecsSinceEpoch();
    const int draw = static_cast<int>(generator.bounded(32768u));
    return passwordFromDraw(now, draw, iLen, bIncludeUpercaseChar, bIncludeLowercaseChar, bIncludeSpecialChar,
                            bIncludeNumber);
}

QString QVLPassword::passwordFromDraw(qint64 msecs, int draw, int iLen, bool upper, bool lower, bool special,
                                      bool digit)
{
    if (!upper && !lower && !special && !digit) {
        upper = lower = special = digit = true;
    }
    const int length = qBound(kMinPasswordLength, iLen, kMaxPasswordLength);
    // A draw of 0 adds nothing instead of dividing by zero.
    const qint64 n = draw != 0 ? msecs + (msecs % draw) : msecs;
    QString text = QString::number(n);
    text = mapToCharClasses(SystemUtils::Md5Hex(text), upper, lower, special, digit);
    text = mapToCharClasses(SystemUtils::Md5Hex(text), upper, lower, special, digit);
    return text.size() > length ? text.right(length) : text;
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
        const char* pool = kPools[cls];
        const int poolSize = static_cast<int>(qstrlen(pool));
        const QChar placed = QLatin1Char(pool[previous % poolSize]);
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
