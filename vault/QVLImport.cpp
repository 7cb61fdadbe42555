#include "vault/QVLImport.h"

#include "vault/QVLData.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_QVLE.h"
#include "vault/QVLInteraction.h"

#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

namespace {

qint64 recordCount(QVLData* vault)
{
    QSqlQuery query(vault->database());
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM tb_password")) && query.next()) {
        return query.value(0).toLongLong();
    }
    return -1;
}

} // namespace

QVLImport::QVLImport(const QString& path, QVLData* vault)
    : m_path(path)
    , m_vault(vault ? vault : &QVLData::instance())
{
}

QVLImport::~QVLImport() = default;

bool QVLImport::importFile(QVLData& vault, const QString& path, const QString& type)
{
    QVLInteraction::Busy busy;
    if (type != QLatin1String("QVLE") && type != QLatin1String("CSV")) {
        return false;
    }
    if (vault.recordWritesLocked()) {
        return false;
    }
    if (type == QLatin1String("QVLE")) {
        return QVLImport_QVLE(path, &vault).Import();
    }
    return QVLImport_CSV(path, &vault).Import();
}

bool QVLImport::readFile(QString* text) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QTextStream stream(&file);
    *text = stream.readAll();
    return true;
}

bool QVLImport::insertRecords(const QString& recordsJson, int count)
{
    if (count <= 0 || !m_vault->openDatabase()) {
        return false;
    }
    const qint64 before = recordCount(m_vault);
    if (before < 0 || m_vault->addPasswordData(recordsJson) == -1) {
        return false;
    }
    return recordCount(m_vault) == before + count;
}
