#pragma once

#include <QAtomicInt>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <deque>
#include <memory>

class QVLWorkerThread;

// Reads the main page's record list (QVLListText) on a thread and a
// connection of its own, in parts, so that the page turns one part into
// records while the next one is read and decrypted. The main window starts
// one as the vault opens, while its page loads. The reading is a snapshot:
// one statement over tb_password.
class QVLListReader
{
public:
    // About this many characters per part: large enough that a part's
    // bridge call costs little, small enough that the page starts early.
    static constexpr int kPartChars = 256 * 1024;
    // The room taken for a part: a record more than kPartChars never copies it.
    static constexpr int kPartRoom = kPartChars + kPartChars / 8;

    // Opens path under keyText (the connection's key text; wiped once used)
    // and decrypts record fields with recordKey.
    QVLListReader(const QString& path, QString keyText, const QString& recordKey);
    // Stops the reading and waits for its thread (QVLWorkerThread).
    ~QVLListReader();

    QVLListReader(const QVLListReader&) = delete;
    QVLListReader& operator=(const QVLListReader&) = delete;

    // The next part, once it is read; a null text when there is none: the
    // vault did not open on the reader's connection (nothing was read), or
    // the last part was taken already.
    QString takePart();
    // Parts taken so far.
    int partsTaken() const { return m_taken; }
    // The last part was taken, or nothing could be read.
    bool isOver() const { return m_over; }

private:
    void run(const QString& path, QString keyText, const QString& recordKey, const QAtomicInt& cancelled);
    // Hands a part over; the last one ends the reading.
    void put(QString part, bool last);

    QMutex m_mutex;
    QWaitCondition m_ready;
    std::deque<QString> m_parts;
    bool m_finished = false; // the thread put its last part, or gave up
    int m_taken = 0;
    bool m_over = false;
    std::unique_ptr<QVLWorkerThread> m_worker; // last: it goes first
};
