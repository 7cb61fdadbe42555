#pragma once

#include <QString>

// The password tools (passtools/) as the pages reach them: each function
// takes and gives the JSON texts of the script slots, so that the pages never
// compute a code, an estimate or a password themselves. Texts that cannot be
// read give a clear failure, never a made-up result.
class PassToolsText
{
public:
    // The one-time code of an otpauth://totp/ link or a bare Base32 secret:
    // {"ok":true,"code","secondsLeft","period","digits","issuer","account",
    //  "algorithm":"SHA1"|"SHA256"|"SHA512","steam":bool}
    // or {"ok":false,"error":{"key","text"}}.
    static QString oneTimeCode(const QString& text);
    // The current code alone; "" when the text cannot be read.
    static QString currentCode(const QString& text);

    // The strength of a password: {"score":0..4,"guesses","guessesLog10",
    // "warning":{"key","text"} (absent when none),"suggestions":[{"key","text"}]}.
    // userInputs: a JSON array of texts an attacker may know (user name,
    // e-mail, title); anything else counts as none.
    static QString strength(const QString& password, const QString& userInputs);

    // A new password or passphrase from a JSON options object:
    //   {"mode":"password","length","upper","lower","special","digit","avoidLookAlike"}
    //   {"mode":"passphrase","words","separator","capitalize","includeDigit"}
    // gives {"ok":true,"mode","password","entropyBits","length"|"words"} with
    // the options as used (clamped), or {"ok":false} for a text that is no
    // object. The separator is cut to kMaxSeparator characters.
    static QString generate(const QString& options);

    static constexpr int kMaxSeparator = 8;
};
