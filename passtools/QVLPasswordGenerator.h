#pragma once

#include <QString>

// Random passwords from four character pools, drawn from the operating
// system's secure random source. Every character is drawn uniformly from the
// union of the chosen pools; a draw that misses one of the chosen classes is
// thrown away whole and drawn again, so every password of the asked length
// that holds each chosen class is equally likely, and the characters of each
// class stand at uniformly random places.
class QVLPasswordGenerator
{
public:
    enum CharClass { Upper, Lower, Special, Digit, ClassCount };

    struct Options
    {
        // Clamped to kMinLength..kMaxLength.
        int length = 20;
        // No class chosen counts as all four chosen.
        bool upper = true;
        bool lower = true;
        bool special = true;
        bool digit = true;
        // Leaves out the characters that are easily mistaken for each other
        // when read or typed (see lookAlikeCharacters()).
        bool avoidLookAlike = false;
    };

    // The generator's own range; the page's slot narrows it further.
    static constexpr int kMinLength = 4;
    static constexpr int kMaxLength = 128;

    // The pool of a class in its fixed order, without the look-alike
    // characters when asked. Empty for an unknown class.
    static QString pool(int charClass, bool avoidLookAlike = false);
    // "Il1O0": capital i, small L, one, capital o and zero.
    static QString lookAlikeCharacters();

    // A password of exactly the (clamped) length with at least one
    // character of every chosen class.
    static QString generate(const Options& options);
    // The password's entropy in bits: log2 of the number of passwords the
    // options can give, all equally likely.
    static double entropyBits(const Options& options);

    // The options as the generator uses them: length clamped, no class
    // chosen turned into all classes.
    static Options normalised(Options options);
};
