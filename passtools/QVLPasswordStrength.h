#pragma once

#include "passtools/QVLLocalText.h"

#include <QList>
#include <QString>
#include <QStringList>

// How hard a password is to guess, by zxcvbn (the zxcvbn-c estimator): the
// estimated number of guesses, zxcvbn's score 0 to 4 from it, and zxcvbn's
// words for why a weak password is weak, chosen from the kinds of pattern
// the estimator found (dictionary words, repeats, sequences, keyboard
// patterns, dates ...). A copy of the password made for the estimator is
// wiped before this returns.
class QVLPasswordStrength
{
public:
    // Score 0 for an empty password.
    QVLPasswordStrength() = default;

    // userInputs: texts of the record or the account (e-mail, title, user
    // name) that an attacker could know; a password built on them is weak.
    static QVLPasswordStrength estimate(const QString& password, const QStringList& userInputs = {});

    // 0 too guessable, 1 very guessable, 2 somewhat guessable, 3 safely
    // unguessable, 4 very unguessable.
    int score() const { return m_score; }
    double entropyBits() const { return m_entropyBits; }
    // 2 to the entropy; capped at the largest double.
    double guesses() const;
    double guessesLog10() const;
    // Why the password is weak (score 2 or less); empty when there is no
    // particular reason or the password is strong.
    QVLLocalText warning() const { return m_warning; }
    // What to do instead (score 2 or less); empty for a strong password.
    QList<QVLLocalText> suggestions() const { return m_suggestions; }

    // zxcvbn's score for a number of guesses: below 10^3, 10^6, 10^8 and
    // 10^10 (each plus 5) gives 0, 1, 2 and 3; more gives 4.
    static int scoreForGuesses(double guesses);
    // The words the estimator treats as known: every input in lower case and
    // its parts of three or more letters or digits (an e-mail address gives
    // its name and domain parts as well).
    static QStringList userWords(const QStringList& userInputs);
    // Every warning and suggestion text, for the language files.
    static QList<QVLLocalText> allTexts();

private:
    int m_score = 0;
    double m_entropyBits = 0;
    QVLLocalText m_warning;
    QList<QVLLocalText> m_suggestions;
};
