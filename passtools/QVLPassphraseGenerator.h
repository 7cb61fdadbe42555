#pragma once

#include <QString>

// Passphrases of words drawn uniformly from the EFF long word list with the
// operating system's secure random source.
class QVLPassphraseGenerator
{
public:
    struct Options
    {
        // Clamped to kMinWords..kMaxWords.
        int words = 6;
        // Put between the words; may be empty (no word of the list is the
        // beginning of another, so the words stay apart).
        QString separator = QStringLiteral("-");
        // Every word starts with a capital letter.
        bool capitalize = false;
        // One random digit follows one randomly chosen word.
        bool includeDigit = false;
    };

    static constexpr int kMinWords = 3;
    static constexpr int kMaxWords = 20;

    static QString generate(const Options& options);
    // The passphrase's entropy in bits: the words (log2 7776 each) plus, with
    // a digit, the digit and the word it follows. Capitals add nothing: every
    // word gets one.
    static double entropyBits(const Options& options);

    static int boundedWords(int words);
};
