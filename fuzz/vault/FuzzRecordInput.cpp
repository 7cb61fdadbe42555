// Record input from pages on a real vault: nothing crashes, and the record
// list stays a JSON array whatever was stored.
#include "support/AppSettings.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_home = nullptr;
QVLData* g_vault = nullptr;

} // namespace

// The application, the vault and Qt's driver registration live until exit on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:LLVMFuzzerInitialize\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_home = new QTemporaryDir();
    qputenv("HOME", g_home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (g_home->path() + "/config").toLocal8Bit());
    new QCoreApplication(*argc, *argv);
    g_vault = new QVLData(g_home->path() + QStringLiteral("/Fuzz.qvld"));
    g_vault->createUserTabel();
    g_vault->CreatePasswordTable();
    QVLPassword::instance().setKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // One stored record for the updates to hit.
    g_vault->addPasswordData(QStringLiteral("[{\"Title\":\"seed\",\"Fields\":{\"a\":\"b\"}}]"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    g_vault->beginTransaction();
    {
        QSqlQuery query(g_vault->database());
        g_vault->InsertDataToDatabase(query, text);
    }
    g_vault->updatePasswordData(text);
    const QString list = g_vault->getAllPasswordData();
    if (!QJsonDocument::fromJson(list.toUtf8()).isArray()) {
        abort();
    }
    // Back to the seed record for the next input.
    g_vault->rollbackTransaction();
    return 0;
}
