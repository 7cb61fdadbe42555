#pragma once

#include "vault/QVLFileKey.h"

#include <QString>
#include <memory>

class QVLAccount;
class QVLConnection;
class QVLRecordStore;

// What makes a vault file protected: the file key from the master password
// (QVLFileKey) and the operations that need it. Unlocking opens either kind
// of vault with an e-mail address and master password; a protected vault's
// file key stays with the connection until the vault locks. Protecting,
// unprotecting and a protected vault's password change each write a complete
// copy of the vault under the new key beside it, check it, and rename it into
// the vault's place: whatever happens, the vault file is either the old one
// or the new one, whole.
class QVLProtection
{
public:
    enum class UnlockResult {
        Unlocked,
        // The one answer for a wrong e-mail, a wrong password and a damaged
        // file: a protected vault cannot tell them apart.
        WrongCredentials,
        NoVault, // no file at the vault's path
        Busy, // another program holds the vault file
    };
    enum class ChangeResult { Done, WrongPassword, Failed };

    QVLProtection(QVLConnection& connection, QVLAccount& account, QVLRecordStore& records);

    QVLProtection(const QVLProtection&) = delete;
    QVLProtection& operator=(const QVLProtection&) = delete;

    // Opens the vault with an e-mail address (any letter case) and master
    // password: a standard vault is checked against its stored hash; for any
    // other file the key is derived and must open it. On success the record
    // key is set (and, for a protected vault, the file key kept) and the
    // e-mail is remembered as "LastEmail". On an unlocked protected vault this
    // is a check of the password against the key in use; a wrong one changes
    // nothing.
    UnlockResult unlock(const QString& email, const QString& password, const QVLFileKey::Progress& progress);
    // Forgets the record key and the file key and closes the connection.
    void lock();

    // Sets the file key of a new protected vault of email and password, for
    // the creation that follows. False when the key cannot be made.
    bool prepareCreate(const QString& email, const QString& password, const QVLFileKey::Progress& progress);

    // An unlocked standard vault becomes a protected one (same rows, file key
    // from the master password), or the other way round.
    ChangeResult protect(const QString& password, const QVLFileKey::Progress& progress);
    ChangeResult unprotect(const QString& password, const QVLFileKey::Progress& progress);
    // A protected vault's master password change: the records re-encrypted,
    // the new hash and verify code and the new file key, in one replacement
    // of the file. The record key becomes the new one when it is done.
    bool changePassword(const QString& newPassword, const QVLFileKey::Progress& progress);

    // While an operation above runs (with the event loop running meanwhile).
    bool isBusy() const { return m_busy > 0; }

    // Suffixes of the copies written beside the vault.
    static const QString kConvertSuffix;
    static const QString kRekeySuffix;

private:
    // The vault file replaced by a checked copy of it under newKey (null: the
    // vault key); the connection then holds newKey.
    bool replaceUnderKey(std::unique_ptr<QVLFileKey> newKey);
    // The sync's base copy of the vault (QVLFiles::syncBasePath), under
    // oldKey, goes under newKey as the vault just did; a base that cannot
    // follow is removed, as the sync could not read it any more.
    void rekeyBaseCopy(const QVLFileKey* oldKey, const QVLFileKey* newKey);
    // Whether password is the unlocked vault's master password.
    bool isCurrentPassword(const QString& password, const QVLFileKey::Progress& progress);
    // The vault file has no journal of an unfinished write that would be
    // played back onto a file renamed into its place.
    bool noPendingJournal() const;

    QVLConnection& m_connection;
    QVLAccount& m_account;
    QVLRecordStore& m_records;
    int m_busy = 0;
};
