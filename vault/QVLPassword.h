#pragma once

#include <QString>

// Holds the record key that encrypts the fields of every password record,
// and generates random passwords. One object serves the whole program.
class QVLPassword
{
public:
    static QVLPassword& instance();
    QVLPassword();
    virtual ~QVLPassword();

    // The record key derived from a stored password hash: MD5 of the hash's
    // characters at even positions. Empty when the hash has not 32 characters.
    static QString deriveKey(const QString& passwordHash);

    // Sets the record key from a 32-character password hash; any other length
    // leaves the key as it was.
    void setKey(const QString& passwordHash);
    QString key() const { return m_key; }
    // Forgets the record key (locks the records).
    void clearKey() { m_key.clear(); }

    // With the record key. An empty key passes the text through unchanged.
    QString encrypt(const QString& text) const { return encrypt(text, m_key); }
    QString decrypt(const QString& text) const { return decrypt(text, m_key); }
    // With an explicit key text (its first four bytes in the local 8-bit form count).
    static QString encrypt(const QString& text, const QString& key);
    static QString decrypt(const QString& text, const QString& key);

    // A random password of exactly iLen characters (limited to 6 to 26) from
    // the chosen classes (none chosen counts as all four), with at least one
    // character of each, drawn from the operating system's secure random
    // source (QVLPasswordGenerator).
    QString getRandPassword(int iLen, bool bIncludeUpercaseChar, bool bIncludeLowercaseChar, bool bIncludeSpecialChar,
                            bool bIncludeNumber) const;
    // One pass that maps text onto the four pools (each character picks a
    // class, the previously placed character picks the index), the step of
    // the earlier time-derived generator; getRandPassword no longer uses it.
    static QString mapToCharClasses(const QString& text, bool upper, bool lower, bool special, bool digit);

    static constexpr int kMinPasswordLength = 6;
    static constexpr int kMaxPasswordLength = 26;

private:
    QString m_key;
};
