#include "appapi/SecretClipboard.h"

#include "passtools/QVLSecureRandom.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageAuthenticationCode>
#include <QMimeData>

// KDE's Klipper and other clipboard managers leave data marked so out of
// their history.
const char* const SecretClipboard::kManagerHintFormat = "x-kde-passwordManagerHint";

namespace {
constexpr int kKeyBytes = 32;
}

SecretClipboard& SecretClipboard::instance()
{
    static SecretClipboard clipboard;
    return clipboard;
}

SecretClipboard::SecretClipboard()
    : m_key(QVLSecureRandom::bytes(kKeyBytes))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kClearDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &SecretClipboard::clearIfStillThere);
    // Before the application object goes: on X11 a clipboard that the program
    // still owns is handed to the clipboard manager then, secret and all.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SecretClipboard::clearIfStillThere);
}

QByteArray SecretClipboard::digest(const QString& text) const
{
    return QMessageAuthenticationCode::hash(text.toUtf8(), m_key, QCryptographicHash::Sha256);
}

void SecretClipboard::copy(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QLatin1String(kManagerHintFormat), QByteArrayLiteral("secret"));
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data);
    m_digest = text.isEmpty() ? QByteArray() : digest(text);
    if (isWatching()) {
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

bool SecretClipboard::clearIfStillThere()
{
    m_timer.stop();
    if (m_digest.isEmpty()) {
        return false;
    }
    const QByteArray watched = m_digest;
    m_digest.clear();
    QClipboard* clipboard = QApplication::clipboard();
    const QString now = clipboard->text();
    if (now.isEmpty() || digest(now) != watched) {
        return false;
    }
    clipboard->clear();
    return true;
}
