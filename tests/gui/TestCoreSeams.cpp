// The GUI's answers installed into the seams of the GUI-free layers.
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "support/KAZLng.h"
#include "util/TestHome.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCoreSeams : public QObject
{
    Q_OBJECT
private slots:
    void missingLanguageFileIsShownAsMessage();
};

void TestCoreSeams::missingLanguageFileIsShownAsMessage()
{
    CoreSeams::install();
    QTemporaryDir empty;
    KAZLng::instance().setLngDir(empty.path());
    DialogHooks::setNextAnswer(QMessageBox::Ok);
    KAZLng::instance().getLngFilePath();
    QCOMPARE(DialogHooks::lastMessage(), KAZLng::kLoadFailureText);
    KAZLng::instance().setLngDir(QString());
}

QUIVERLOCK_TEST_MAIN(TestCoreSeams)
#include "TestCoreSeams.moc"
