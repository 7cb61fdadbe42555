#include "gui/GuiUtils.h"
#include "support/AppConstants.h"
#include "util/TestHome.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

using namespace GuiUtils;

class TestGuiUtils : public QObject
{
    Q_OBJECT
private slots:
    void dialogParent();
};

void TestGuiUtils::dialogParent()
{
    QWidget given;
    QCOMPARE(FindDialogParent(&given), &given);
    QCOMPARE(FindDialogParent(nullptr), nullptr);
    QCOMPARE(FindActiveParent(), nullptr);

    QWidget main;
    main.setObjectName(AppConstants::kMainWindowName);
    // A hidden main window still parents dialogs of the active parent rule.
    QCOMPARE(FindActiveParent(), &main);
    QCOMPARE(FindDialogParent(nullptr), nullptr);

    QWidget shown;
    shown.show();
    QCOMPARE(FindDialogParent(nullptr), &shown);
    shown.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &shown);
    QCOMPARE(FindActiveParent(), &shown);
}

QUIVERLOCK_TEST_MAIN(TestGuiUtils)
#include "TestGuiUtils.moc"
