#pragma once

#include "vault/QVLData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A vault for tests and benchmarks: a vault file made with an e-mail address
// and a master password, holding the records a test chooses.
namespace TestVault {

inline const QString kEmail = QStringLiteral("me@example.org");
inline const QString kPassword = QStringLiteral("master pw");

// An address no other test uses, so that each test has its own object in a
// store that outlives it.
QString uniqueEmail();

// One field of a record's fields object (type "2" is a password field).
QJsonObject field(const QString& title, const QString& value, const QString& type = QStringLiteral("2"));
// A record as the pages send it: its title and its fields.
QJsonObject record(const QString& title, const QJsonArray& fields = QJsonArray());
// Records as the text that addPasswordData takes.
QString recordsText(const QJsonArray& records);

// Starts the process-wide vault over in an empty test home: closes it, drops
// its record key, empties the home and the settings, creates the documents
// folder where the vault file lives.
void freshHome();
// Creates the vault's file with the e-mail address and master password and
// adds the records; false when a step fails.
bool create(QVLData& vault, const QJsonArray& records = QJsonArray(), const QString& email = kEmail,
            const QString& password = kPassword);

// The vault's records as the pages read them.
QJsonArray records(QVLData& vault = QVLData::instance());
// The record with this title; empty when there is none.
QJsonObject findRecord(const QString& title, QVLData& vault = QVLData::instance());
// The value of the record's field with this title; "" when there is none.
QString fieldValue(const QJsonObject& record, const QString& fieldTitle);

} // namespace TestVault
