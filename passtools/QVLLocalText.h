#pragma once

#include <QString>

// A text the program shows to the user: a stable key under which the
// language files translate it, and its English wording, which is shown when
// the current language has no text for the key.
struct QVLLocalText
{
    QString key;
    QString text;

    bool isEmpty() const { return key.isEmpty(); }
    bool operator==(const QVLLocalText& other) const { return key == other.key && text == other.text; }
};
