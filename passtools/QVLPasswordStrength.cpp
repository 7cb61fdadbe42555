#include "passtools/QVLPasswordStrength.h"

#include "passtools/QVLSecretMemory.h"

#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <zxcvbn.h>

namespace {

// zxcvbn's texts, each under a stable key. The two marked "ours" have no
// counterpart in zxcvbn, which says nothing about user inputs or length.
enum TextId {
    StraightRow,
    KeyPattern,
    SimpleRepeat,
    ExtendedRepeat,
    Sequences,
    RecentYears,
    Dates,
    TopTen,
    TopHundred,
    WordByItself,
    SimilarToCommon,
    UserInputs,
    Short,
    AnotherWord,
    UseWords,
    NoNeed,
    LongerKeyboardPattern,
    Repeated,
    AvoidSequences,
    AvoidRecentYears,
    AssociatedYears,
    AvoidDates,
    Capitalization,
    AllUppercase,
    L33t,
    TextCount
};

struct TextEntry
{
    const char* key;
    const char* text;
};

const TextEntry kTexts[TextCount] = {
    { "strength.warning.straightRow", "Straight rows of keys are easy to guess" },
    { "strength.warning.keyPattern", "Short keyboard patterns are easy to guess" },
    { "strength.warning.simpleRepeat", "Repeats like \"aaa\" are easy to guess" },
    { "strength.warning.extendedRepeat", "Repeats like \"abcabcabc\" are only slightly harder to guess than \"abc\"" },
    { "strength.warning.sequences", "Sequences like abc or 6543 are easy to guess" },
    { "strength.warning.recentYears", "Recent years are easy to guess" },
    { "strength.warning.dates", "Dates are often easy to guess" },
    { "strength.warning.topTen", "This is a top-10 common password" },
    { "strength.warning.topHundred", "This is a top-100 common password" },
    { "strength.warning.wordByItself", "A word by itself is easy to guess" },
    { "strength.warning.similarToCommon", "This is similar to a commonly used password" },
    { "strength.warning.userInputs", "Words from this record or your account are easy to guess" }, // ours
    { "strength.warning.short", "Short passwords are easy to guess" }, // ours
    { "strength.suggestion.anotherWord", "Add another word or two. Uncommon words are better." },
    { "strength.suggestion.useWords", "Use a few words, avoid common phrases" },
    { "strength.suggestion.noNeed", "No need for symbols, digits, or uppercase letters" },
    { "strength.suggestion.longerKeyboardPattern", "Use a longer keyboard pattern with more turns" },
    { "strength.suggestion.repeated", "Avoid repeated words and characters" },
    { "strength.suggestion.sequences", "Avoid sequences" },
    { "strength.suggestion.recentYears", "Avoid recent years" },
    { "strength.suggestion.associatedYears", "Avoid years that are associated with you" },
    { "strength.suggestion.dates", "Avoid dates and years that are associated with you" },
    { "strength.suggestion.capitalization", "Capitalization doesn't help very much" },
    { "strength.suggestion.allUppercase", "All-uppercase is almost as easy to guess as all-lowercase" },
    { "strength.suggestion.l33t", "Predictable substitutions like '@' instead of 'a' don't help very much" },
};

QVLLocalText text(TextId id)
{
    return QVLLocalText { QString::fromLatin1(kTexts[id].key), QString::fromUtf8(kTexts[id].text) };
}

// Below this many characters a password with no other fault is called short.
constexpr int kShortLength = 8;

// Straight lines on a US keyboard: the rows, the diagonal columns and the
// keypad, each to be read either way. Shifted characters count as their key.
const char* const kKeyLines[] = {
    "`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'", "zxcvbnm,./", "1qaz", "2wsx", "3edc", "4rfv", "5tgb", "6yhn",
    "7ujm",          "8ik,",           "9ol.",        "0p;/",       "789",  "456",  "123",  "741",  "852",  "963",
    "/*-",
};
const char kShifted[] = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
const char kUnshifted[] = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";

bool isStraightKeyLine(const QByteArray& token)
{
    QByteArray keys = token;
    for (char& c : keys) {
        const char* at = std::strchr(kShifted, c);
        if (c != '\0' && at) {
            c = kUnshifted[at - kShifted];
        }
    }
    QByteArray reversed = keys;
    std::reverse(reversed.begin(), reversed.end());
    bool straight = false;
    for (const char* line : kKeyLines) {
        const QByteArray l = QByteArray::fromRawData(line, int(std::strlen(line)));
        if (l.contains(keys) || l.contains(reversed)) {
            straight = true;
            break;
        }
    }
    QVLSecretMemory::wipe(keys);
    QVLSecretMemory::wipe(reversed);
    return straight;
}

bool isOneCharacterRepeated(const QString& token)
{
    for (const QChar c : token) {
        if (c != token.at(0)) {
            return false;
        }
    }
    return !token.isEmpty();
}

struct Feedback
{
    QVLLocalText warning;
    QList<QVLLocalText> suggestions;
    bool found = false;
};

Feedback dictionaryFeedback(const QString& token, double entropy, bool soleMatch, bool leet, bool userWord)
{
    Feedback f;
    f.found = true;
    const double guesses = std::pow(2.0, entropy);
    if (userWord) {
        f.warning = text(UserInputs);
    } else if (soleMatch && !leet) {
        f.warning = guesses <= 10 ? text(TopTen) : guesses <= 100 ? text(TopHundred) : text(WordByItself);
    } else if (std::log10(guesses) <= 4) {
        f.warning = text(SimilarToCommon);
    }
    static const QRegularExpression startUpper(QStringLiteral("^[A-Z][^A-Z]+$"));
    static const QRegularExpression allUpper(QStringLiteral("^[^a-z]+$"));
    if (startUpper.match(token).hasMatch()) {
        f.suggestions << text(Capitalization);
    } else if (allUpper.match(token).hasMatch()
               && std::any_of(token.begin(), token.end(), [](QChar c) { return c.isUpper(); })) {
        f.suggestions << text(AllUppercase);
    }
    if (leet) {
        f.suggestions << text(L33t);
    }
    return f;
}

// zxcvbn's feedback for the longest part of the password.
Feedback matchFeedback(const ZxcMatch_t& match, const QByteArray& tokenBytes, bool soleMatch)
{
    Feedback f;
    QString token = QString::fromUtf8(tokenBytes);
    const int type = match.Type & ~MULTIPLE_MATCH;
    if ((match.Type & MULTIPLE_MATCH) || type == REPEATS_MATCH) {
        f.found = true;
        f.warning = isOneCharacterRepeated(token) ? text(SimpleRepeat) : text(ExtendedRepeat);
        f.suggestions << text(Repeated);
    } else {
        switch (type) {
        case DICTIONARY_MATCH:
        case DICT_LEET_MATCH:
            f = dictionaryFeedback(token, match.Entrpy, soleMatch, type == DICT_LEET_MATCH, false);
            break;
        case USER_MATCH:
        case USER_LEET_MATCH:
            f = dictionaryFeedback(token, match.Entrpy, soleMatch, type == USER_LEET_MATCH, true);
            break;
        case SPATIAL_MATCH:
            f.found = true;
            f.warning = isStraightKeyLine(tokenBytes) ? text(StraightRow) : text(KeyPattern);
            f.suggestions << text(LongerKeyboardPattern);
            break;
        case SEQUENCE_MATCH:
            f.found = true;
            f.warning = text(Sequences);
            f.suggestions << text(AvoidSequences);
            break;
        case DATE_MATCH:
        case YEAR_MATCH: {
            // The estimator reports a year on its own as a date.
            static const QRegularExpression year(QStringLiteral("^(19|20)\\d\\d$"));
            f.found = true;
            if (type == YEAR_MATCH || year.match(token).hasMatch()) {
                f.warning = text(RecentYears);
                f.suggestions << text(AvoidRecentYears) << text(AssociatedYears);
            } else {
                f.warning = text(Dates);
                f.suggestions << text(AvoidDates);
            }
            break;
        }
        default:
            // Brute force and long random parts: nothing in particular.
            break;
        }
    }
    QVLSecretMemory::wipe(token);
    return f;
}

} // namespace

double QVLPasswordStrength::guesses() const
{
    const double g = std::pow(2.0, m_entropyBits);
    return std::isfinite(g) ? g : DBL_MAX;
}

double QVLPasswordStrength::guessesLog10() const
{
    return m_entropyBits * std::log10(2.0);
}

int QVLPasswordStrength::scoreForGuesses(double guesses)
{
    const double delta = 5;
    if (guesses < 1e3 + delta) {
        return 0;
    }
    if (guesses < 1e6 + delta) {
        return 1;
    }
    if (guesses < 1e8 + delta) {
        return 2;
    }
    if (guesses < 1e10 + delta) {
        return 3;
    }
    return 4;
}

QStringList QVLPasswordStrength::userWords(const QStringList& userInputs)
{
    QStringList words;
    const auto add = [&words](const QString& word) {
        if (word.size() >= 3 && !words.contains(word)) {
            words << word;
        }
    };
    for (const QString& input : userInputs) {
        const QString lower = input.trimmed().toLower();
        add(lower);
        // The runs of letters and digits.
        int start = -1;
        for (int i = 0; i <= lower.size(); ++i) {
            const bool inWord = i < lower.size() && lower.at(i).isLetterOrNumber();
            if (inWord && start < 0) {
                start = i;
            } else if (!inWord && start >= 0) {
                if (i - start < lower.size()) {
                    add(lower.mid(start, i - start));
                }
                start = -1;
            }
        }
    }
    return words;
}

QVLPasswordStrength QVLPasswordStrength::estimate(const QString& password, const QStringList& userInputs)
{
    QVLPasswordStrength result;
    if (password.isEmpty()) {
        result.m_suggestions << text(UseWords) << text(NoNeed);
        return result;
    }

    QVector<QByteArray> dictionaryWords;
    for (const QString& word : userWords(userInputs)) {
        dictionaryWords << word.toUtf8();
    }
    QVector<const char*> dictionary;
    for (const QByteArray& word : qAsConst(dictionaryWords)) {
        dictionary << word.constData();
    }
    dictionary << nullptr;

    QByteArray utf8 = password.toUtf8();
    ZxcMatch_t* info = nullptr;
    result.m_entropyBits = qMax(0.0, ZxcvbnMatch(utf8.constData(), dictionary.data(), &info));
    result.m_score = scoreForGuesses(result.guesses());

    if (result.m_score <= 2) {
        // zxcvbn ties its words to the longest part (the first of equals).
        const ZxcMatch_t* longest = nullptr;
        int parts = 0;
        for (const ZxcMatch_t* m = info; m; m = m->Next) {
            ++parts;
            if (!longest || m->Length > longest->Length) {
                longest = m;
            }
        }
        Feedback f;
        if (longest && longest->Begin >= 0 && longest->Length > 0 && longest->Begin + longest->Length <= utf8.size()) {
            QByteArray token = utf8.mid(longest->Begin, longest->Length);
            f = matchFeedback(*longest, token, parts == 1);
            QVLSecretMemory::wipe(token);
        }
        if (f.warning.isEmpty() && password.size() < kShortLength) {
            f.warning = text(Short);
        }
        result.m_warning = f.warning;
        result.m_suggestions << text(AnotherWord) << f.suggestions;
    }
    ZxcvbnFreeInfo(info);
    QVLSecretMemory::wipe(utf8);
    return result;
}

QList<QVLLocalText> QVLPasswordStrength::allTexts()
{
    QList<QVLLocalText> all;
    for (int i = 0; i < TextCount; ++i) {
        all << text(TextId(i));
    }
    return all;
}
