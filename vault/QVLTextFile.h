#pragma once

#include <QByteArray>
#include <QString>

// A text file that comes from outside (a file to import), read whole and
// decoded by what it holds, never by guesswork that loses characters:
//   1. a byte-order mark selects its Unicode encoding (UTF-8, UTF-16, UTF-32);
//   2. without one, UTF-8 when the bytes are valid UTF-8;
//   3. otherwise the legacy 8-bit encoding of the user's locale when the
//      locale's encoding is not UTF-8 (or ASCII), else Windows-1252 (Latin-1
//      plus the printable characters Windows puts at 0x80-0x9F; the five
//      bytes Windows-1252 leaves undefined are read as Latin-1).
// A text that does not decode cleanly in the chosen encoding, and a file
// without a byte-order mark that holds zero bytes (UTF-16 without a mark, or
// not text at all), is refused: no character is ever replaced by U+FFFD.
// Only regular files are read (never a FIFO or device), up to a size limit.
class QVLTextFile
{
public:
    enum class Error {
        None,
        Missing, // nothing at the path
        NotRegular, // a folder, FIFO, socket or device
        Unreadable, // cannot be opened or read
        TooLarge, // above the size limit
        Encoding, // not text in any encoding above
    };

    // The largest file an import reads: 100 MB.
    static constexpr qint64 kMaxBytes = qint64(100) * 1000 * 1000;

    // Reads path into text; encoding (optional) gets the name of the encoding used.
    static Error read(const QString& path, QString* text, QString* encoding = nullptr, qint64 maxBytes = kMaxBytes);
    // Decodes the bytes of a whole file by the rules above.
    static Error decode(const QByteArray& bytes, QString* text, QString* encoding = nullptr);
    // The legacy encoding's name: the locale's, or "windows-1252".
    static QString legacyEncodingName();
};
