#include "passtools/QVLPassphraseGenerator.h"

#include "passtools/QVLSecureRandom.h"
#include "passtools/QVLWordList.h"

#include <cmath>

int QVLPassphraseGenerator::boundedWords(int words)
{
    return qBound(kMinWords, words, kMaxWords);
}

QString QVLPassphraseGenerator::generate(const Options& options)
{
    const int words = boundedWords(options.words);
    const int digitAfter = options.includeDigit ? int(QVLSecureRandom::uniform(quint32(words))) : -1;
    QString out;
    // Room for the longest outcome, so that appending never leaves a copy of
    // the passphrase behind in a buffer given up on growing.
    out.reserve(words * (QVLWordList::maxWordLength() + options.separator.size()) + 1);
    for (int i = 0; i < words; ++i) {
        if (i > 0) {
            out += options.separator;
        }
        const QLatin1String word = QVLWordList::word(int(QVLSecureRandom::uniform(quint32(QVLWordList::size()))));
        if (options.capitalize) {
            out += QChar(word.at(0)).toUpper();
            out += word.mid(1);
        } else {
            out += word;
        }
        if (i == digitAfter) {
            out += QLatin1Char(char('0' + QVLSecureRandom::uniform(10)));
        }
    }
    return out;
}

double QVLPassphraseGenerator::entropyBits(const Options& options)
{
    const int words = boundedWords(options.words);
    double bits = words * std::log2(double(QVLWordList::size()));
    if (options.includeDigit) {
        bits += std::log2(10.0 * words);
    }
    return bits;
}
