#include "vault/QVLExport_QVLE.h"

#include "vault/QVLData.h"

namespace {

// The pieces around the two lists.
const char kDocumentStart[] = "{ \r\n\"Labels\": \r\n ";
const char kDocumentMiddle[] = ",\r\n \"Passwords\": \r\n ";
const char kDocumentEnd[] = " \r\n}";

} // namespace

QVLExport_QVLE::QVLExport_QVLE(const QString& path, QVLData* vault)
    : QVLExport(path, vault)
{
}

QVLExport_QVLE::~QVLExport_QVLE() = default;

QString QVLExport_QVLE::documentText(const QString& labels, const QString& records)
{
    return QLatin1String(kDocumentStart) + labels + QLatin1String(kDocumentMiddle) + records
        + QLatin1String(kDocumentEnd);
}

QString QVLExport_QVLE::text()
{
    const QString records = vault()->getAllPasswordData();
    const QString labels = vault()->getAllLabelsData();
    return documentText(labels, records);
}
