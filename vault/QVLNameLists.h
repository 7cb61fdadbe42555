#pragma once

#include <QString>

class QVLConnection;

// The label list (tb_labels) and the field-name list (tb_fields): names
// stored as Base64 of their UTF-8 bytes under ids that are never reused.
// Every change stamps LastModifyTime. Records name their labels by id and
// are not told when a label changes.
class QVLNameLists
{
public:
    explicit QVLNameLists(QVLConnection& connection);

    QVLNameLists(const QVLNameLists&) = delete;
    QVLNameLists& operator=(const QVLNameLists&) = delete;

    // "[" + one {"id":"name"} per row in ascending id order, joined by ",\r\n" + "]".
    QString getAllLabelsData();
    QString getAllFields();

    // The id of the label of that exact name (case counts), added when missing; -1 on failure.
    int addNewLabel(const QString& name);
    bool renameLabel(const QString& id, const QString& newName);
    bool deleteLabel(const QString& id);
    // Adds a field name (duplicates are allowed).
    bool addFieldData(const QString& name);

    // Creates the label table with the sample labels of the current language
    // ("SampleLabelType", names separated by ";"), in one transaction.
    bool initLabelsTable();
    // Creates the field-name table; a new vault has no field names.
    bool initFieldsTable();

private:
    QString listOfNames(const char* selectSql);

    QVLConnection& m_connection;
};
