#include "vault/QVLTextFile.h"

#include "support/PrivateFiles.h"

#include <QFile>
#include <QTextCodec>
#include <array>

namespace {

constexpr int kMibUtf8 = 106;
constexpr int kMibAscii = 3;
const QString kWindows1252 = QStringLiteral("windows-1252");

// Decodes bytes with codec; false when a byte sequence is invalid or cut off.
bool decodeCleanly(QTextCodec* codec, const QByteArray& bytes, QString* text)
{
    QTextCodec::ConverterState state;
    *text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// The locale's legacy 8-bit codec, or none when the locale speaks UTF-8 or
// plain ASCII (which says nothing about bytes above 0x7F).
QTextCodec* localeLegacyCodec()
{
    QTextCodec* codec = QTextCodec::codecForLocale();
    if (!codec || codec->mibEnum() == kMibUtf8 || codec->mibEnum() == kMibAscii) {
        return nullptr;
    }
    return codec;
}

// Windows-1252 as a table of all 256 bytes; its five undefined bytes keep
// their Latin-1 meaning.
const std::array<QChar, 256>& windows1252Table()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t {};
        QTextCodec* codec = QTextCodec::codecForName("windows-1252");
        for (int b = 0; b < 256; ++b) {
            QChar c = QChar(ushort(b));
            if (codec) {
                const QString one = codec->toUnicode(QByteArray(1, char(b)));
                if (one.size() == 1 && one.at(0) != QChar::ReplacementCharacter) {
                    c = one.at(0);
                }
            }
            t[size_t(b)] = c;
        }
        return t;
    }();
    return table;
}

QString decodeWindows1252(const QByteArray& bytes)
{
    const std::array<QChar, 256>& table = windows1252Table();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        *out++ = table[uchar(b)];
    }
    return text;
}

} // namespace

QString QVLTextFile::legacyEncodingName()
{
    QTextCodec* codec = localeLegacyCodec();
    return codec ? QString::fromLatin1(codec->name()) : kWindows1252;
}

QVLTextFile::Error QVLTextFile::decode(const QByteArray& bytes, QString* text, QString* encoding)
{
    QString name;
    QString decoded;
    Error error = Error::None;
    if (QTextCodec* marked = QTextCodec::codecForUtfText(bytes, nullptr)) {
        // The converter skips the mark itself.
        name = QString::fromLatin1(marked->name());
        if (!decodeCleanly(marked, bytes, &decoded)) {
            error = Error::Encoding;
        }
    } else if (bytes.contains('\0')) {
        error = Error::Encoding;
    } else if (decodeCleanly(QTextCodec::codecForMib(kMibUtf8), bytes, &decoded)) {
        name = QStringLiteral("UTF-8");
    } else if (QTextCodec* legacy = localeLegacyCodec()) {
        name = QString::fromLatin1(legacy->name());
        if (!decodeCleanly(legacy, bytes, &decoded)) {
            error = Error::Encoding;
        }
    } else {
        name = kWindows1252;
        decoded = decodeWindows1252(bytes);
    }
    if (error != Error::None) {
        return error;
    }
    *text = decoded;
    if (encoding) {
        *encoding = name;
    }
    return Error::None;
}

QVLTextFile::Error QVLTextFile::read(const QString& path, QString* text, QString* encoding, qint64 maxBytes)
{
    QFile file;
    switch (PrivateFiles::openForReading(file, path)) {
    case PrivateFiles::OpenResult::Opened:
        break;
    case PrivateFiles::OpenResult::Missing:
        return Error::Missing;
    case PrivateFiles::OpenResult::NotRegular:
        return Error::NotRegular;
    case PrivateFiles::OpenResult::Failed:
        return Error::Unreadable;
    }
    if (file.size() > maxBytes) {
        return Error::TooLarge;
    }
    // One byte more than the size tells a file that is still being written
    // (read() sets aside what it is asked for, so never ask for more).
    const qint64 size = file.size();
    const QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != size) {
        return Error::Unreadable;
    }
    return decode(bytes, text, encoding);
}
