// Any text pasted into a one-time code field: it is read as a link or a
// secret, or refused with one of the known errors, and never crashes. A code
// read from it has the length it announces; its secret survives Base32 both
// ways. The strength estimate takes the same text as a password.
#include "passtools/QVLBase32.h"
#include "passtools/QVLOneTimeCode.h"
#include "passtools/QVLPasswordStrength.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) {
        return 0;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QVLOneTimeCode otp = QVLOneTimeCode::parse(text);
    if (otp.isValid()) {
        const QString code = otp.codeAt(1700000000);
        if (code.size() != otp.digits() || otp.period() < 1) {
            std::abort();
        }
    } else if (!QVLOneTimeCode::allErrors().contains(otp.error()) || !otp.codeAt(1700000000).isEmpty()) {
        std::abort();
    }

    QVLBase32::Error error = QVLBase32::Error::None;
    const QByteArray bytes = QVLBase32::decode(text, &error);
    if (error == QVLBase32::Error::None && QVLBase32::decode(QVLBase32::encode(bytes)) != bytes) {
        std::abort();
    }

    const QVLPasswordStrength strength = QVLPasswordStrength::estimate(text, { text.left(20) });
    if (strength.score() < 0 || strength.score() > 4) {
        std::abort();
    }
    return 0;
}
