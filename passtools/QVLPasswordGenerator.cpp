#include "passtools/QVLPasswordGenerator.h"

#include "passtools/QVLSecureRandom.h"

#include <QVarLengthArray>
#include <cmath>

namespace {

// The pools in their fixed order.
const char* const kPools[QVLPasswordGenerator::ClassCount] = {
    "CDEFBIJKLNOAXWYZPQRSTUVMGH", // upper case
    "mqrgnabcfpyzjkldosehivxwtu", // lower case
    "?&!@%*-/+#$=", // special
    "2781459036", // digits
};

const char kLookAlike[] = "Il1O0";

bool chosen(const QVLPasswordGenerator::Options& options, int charClass)
{
    switch (charClass) {
    case QVLPasswordGenerator::Upper:
        return options.upper;
    case QVLPasswordGenerator::Lower:
        return options.lower;
    case QVLPasswordGenerator::Special:
        return options.special;
    case QVLPasswordGenerator::Digit:
        return options.digit;
    default:
        return false;
    }
}

} // namespace

QString QVLPasswordGenerator::pool(int charClass, bool avoidLookAlike)
{
    if (charClass < 0 || charClass >= ClassCount) {
        return QString();
    }
    QString out = QString::fromLatin1(kPools[charClass]);
    if (avoidLookAlike) {
        for (const char c : QByteArray(kLookAlike)) {
            out.remove(QLatin1Char(c));
        }
    }
    return out;
}

QString QVLPasswordGenerator::lookAlikeCharacters()
{
    return QString::fromLatin1(kLookAlike);
}

QVLPasswordGenerator::Options QVLPasswordGenerator::normalised(Options options)
{
    options.length = qBound(kMinLength, options.length, kMaxLength);
    if (!options.upper && !options.lower && !options.special && !options.digit) {
        options.upper = options.lower = options.special = options.digit = true;
    }
    return options;
}

QString QVLPasswordGenerator::generate(const Options& requested)
{
    const Options options = normalised(requested);
    // The union of the chosen pools, and the class of each of its characters.
    QString characters;
    QVarLengthArray<int, 80> classOf;
    unsigned required = 0;
    for (int c = 0; c < ClassCount; ++c) {
        if (!chosen(options, c)) {
            continue;
        }
        const QString p = pool(c, options.avoidLookAlike);
        characters += p;
        for (int i = 0; i < p.size(); ++i) {
            classOf.append(c);
        }
        required |= 1u << c;
    }

    QString password(options.length, Qt::Uninitialized);
    // Every round draws a whole password; one that misses a chosen class is
    // overwritten by the next round. The least likely case (four characters
    // of four classes) succeeds in about one round of sixteen.
    for (;;) {
        unsigned present = 0;
        for (int i = 0; i < password.size(); ++i) {
            const int index = int(QVLSecureRandom::uniform(quint32(characters.size())));
            password[i] = characters.at(index);
            present |= 1u << classOf[index];
        }
        if (present == required) {
            return password;
        }
    }
}

double QVLPasswordGenerator::entropyBits(const Options& requested)
{
    const Options options = normalised(requested);
    QVarLengthArray<int, ClassCount> sizes;
    int total = 0;
    for (int c = 0; c < ClassCount; ++c) {
        if (chosen(options, c)) {
            sizes.append(pool(c, options.avoidLookAlike).size());
            total += sizes.last();
        }
    }
    // The passwords that hold every chosen class, by inclusion and exclusion
    // over the classes left out: n^L * sum over subsets S of (-1)^|S| (1 - |S|/n)^L.
    const int subsets = 1 << sizes.size();
    double share = 0;
    for (int s = 0; s < subsets; ++s) {
        int missing = 0;
        int members = 0;
        for (int c = 0; c < sizes.size(); ++c) {
            if (s & (1 << c)) {
                missing += sizes[c];
                ++members;
            }
        }
        const double term = std::pow(1.0 - double(missing) / total, options.length);
        share += (members % 2 == 0) ? term : -term;
    }
    return options.length * std::log2(double(total)) + std::log2(share);
}
