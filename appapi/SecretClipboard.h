#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QString;

// Secrets the program puts on the clipboard (passwords, one-time codes). Each
// one is taken off again after a while, when the program locks and when it
// ends (or restarts), in every case only if the clipboard still holds it:
// what the user copied since stays. The clear runs here, in the program, so
// it happens even when the page that copied has gone. No copy of the secret
// is kept, only a keyed hash that recognises it. The clipboard data carries
// the hint that clipboard managers honour to keep it out of their history.
class SecretClipboard : public QObject
{
    Q_OBJECT
public:
    static SecretClipboard& instance();

    // Puts text on the clipboard and starts the clear's countdown anew.
    void copy(const QString& text);
    // Clears the clipboard if it still holds the last secret; true when it did.
    // The secret is forgotten either way.
    bool clearIfStillThere();
    // Whether a secret copied here is waiting to be cleared.
    bool isWatching() const { return !m_digest.isEmpty(); }

    int clearDelayMs() const { return m_timer.interval(); }
    void setClearDelayMs(int ms) { m_timer.setInterval(ms); }

    static constexpr int kClearDelayMs = 30000;
    static const char* const kManagerHintFormat;

private:
    SecretClipboard();
    QByteArray digest(const QString& text) const;

    QTimer m_timer;
    QByteArray m_key;
    QByteArray m_digest;
};
