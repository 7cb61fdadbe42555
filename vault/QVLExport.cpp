#include "vault/QVLExport.h"

#include "support/KAZLng.h"
#include "vault/QVLData.h"
#include "vault/QVLExport_CSV.h"
#include "vault/QVLExport_Managers.h"
#include "vault/QVLExport_QVLE.h"
#include "vault/QVLFiles.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLVaultFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

const char kCaptionKey[] = "#Popmenu_Export";
const char kCaption[] = "Export Datas";
const char kFilter[] = "*.qvle;;*.csv";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

QVLExport::QVLExport(const QString& path, QVLData* vault)
    : m_path(path)
    , m_vault(vault ? vault : &QVLData::instance())
{
}

QVLExport::~QVLExport() = default;

bool QVLExport::Export()
{
    QVLInteraction::Busy busy;
    if (!byteOrderMark()) {
        return QVLFiles::writeUserOnly(m_path, text().toUtf8());
    }
    return writeTextFile(m_path, text());
}

bool QVLExport::writeTextFile(const QString& path, const QString& text)
{
    return QVLFiles::writeUserOnly(path, QByteArray(kByteOrderMark) + text.toUtf8());
}

bool QVLExport::exportToChosenFile(QVLData& vault)
{
    QVLInteraction::FileRequest request;
    request.save = true;
    request.caption = KAZLng::instance().translate(QLatin1String(kCaptionKey), QLatin1String(kCaption));
    request.start = QVLVaultFile::proposedFileName(QStringLiteral(".qvle"));
    request.filter = QLatin1String(kFilter);
    const QString chosen = QVLInteraction::chooseFile(request);
    // Never over the vault file itself.
    if (chosen.isEmpty() || QVLFiles::isSameFile(chosen, vault.dataFilePath())) {
        return false;
    }
    QFile::remove(chosen);
    const QString suffix = QFileInfo(chosen).suffix().toUpper();
    if (suffix == QLatin1String("QVLE")) {
        return QVLExport_QVLE(chosen, &vault).Export();
    }
    if (suffix == QLatin1String("CSV")) {
        return QVLExport_CSV(chosen, &vault).Export();
    }
    return false;
}

bool QVLExport::exportForManagersToChosenFile(QVLData& vault)
{
    QVLInteraction::FileRequest request;
    request.save = true;
    request.caption = KAZLng::instance().translate(QStringLiteral("#Popmenu_ExportManagers"),
                                                   QStringLiteral("CSV for other password managers"));
    request.start = QVLVaultFile::proposedFileName(QStringLiteral(".csv"));
    request.filter = QStringLiteral("*.csv");
    const QString chosen = QVLInteraction::chooseFile(request);
    if (chosen.isEmpty() || QVLFiles::isSameFile(chosen, vault.dataFilePath())) {
        return false;
    }
    QFile::remove(chosen);
    return QVLExport_Managers(chosen, &vault).Export();
}
