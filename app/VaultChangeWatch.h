#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QVLData;

// Notices that the vault changed outside this program: the command-line tool
// or another program wrote to it (its LastModifyTime moved, and SQLite's
// data version tells that another connection committed, also within the
// same second) or put another file in its place (a sync, a conversion, a
// password change done by replacing the file). This program's own changes
// move LastModifyTime too, but the page has them already. The check is
// cheap, one stat and two short queries, and runs when asked (the main
// window gains the focus) and on a slow timer. It waits while a modal dialog
// or one of this program's own transactions is under way, so it never cuts
// into the program's own work.
class VaultChangeWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 15000;

    explicit VaultChangeWatch(QVLData& vault, QObject* parent = nullptr);

    // Takes the vault as it is now as the one the program shows, and checks
    // from now on (on: after reading the vault) or no more (off: locked).
    void start();
    void stop();
    bool isActive() const { return m_active; }
    // How often the timer looks (kIntervalMs unless changed).
    void setInterval(int msecs) { m_timer.setInterval(msecs); }

public slots:
    // Looks now; emits changed() or unreadable() when the vault changed.
    void check();

signals:
    // The vault holds other records now: read it again.
    void changed();
    // The records are under a key that this program does not hold (the
    // master password changed elsewhere), or the vault cannot be read: the
    // program locks and asks for the master password.
    void unreadable();

private:
    // Device and inode of the file at the vault's path; empty when there is none.
    QByteArray fileIdentity() const;
    // LastModifyTime and the connection's data version; false when they
    // cannot be read now (*busy: because another program holds the vault for
    // a moment).
    bool readState(QString* lastModifyTime, qint64* dataVersion, bool* busy);

    QVLData& m_vault;
    QTimer m_timer;
    QByteArray m_fileId;
    QString m_lastModifyTime;
    qint64 m_dataVersion = -1;
    bool m_active = false;
};
