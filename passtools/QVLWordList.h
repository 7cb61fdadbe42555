#pragma once

#include <QLatin1String>

// The EFF long word list for passphrases: 7,776 distinct words of 3 to 9
// lower-case letters (a few with a hyphen), in alphabetical order; no word is
// the beginning of another. Compiled in from Debian's diceware package.
class QVLWordList
{
public:
    static int size();
    // The word at index 0..size() - 1; empty for any other index.
    static QLatin1String word(int index);
    // The longest word's length.
    static int maxWordLength();
};
