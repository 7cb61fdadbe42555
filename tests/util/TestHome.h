#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary folder, so that a test
// reads and writes its own settings, documents and data, never the user's.
// Call isolate() before the application object is created (see
// QUIVERLOCK_TEST_MAIN) and reset() to start over inside a test.
class TestHome
{
public:
    static TestHome& instance();
    static void isolate();

    QString path() const { return m_dir.path(); }
    QString documents() const;
    // Removes everything below the home folder.
    void reset();

private:
    TestHome();
    QTemporaryDir m_dir;
};

// QTEST_MAIN with the home folder isolated before QApplication exists.
#define QUIVERLOCK_TEST_MAIN(TestObject)                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        TestHome::isolate();                                                                                           \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// The same for tests of the GUI-free layers: a QCoreApplication, so the test
// needs no GUI platform at all.
#define QUIVERLOCK_TEST_CORE_MAIN(TestObject)                                                                          \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        TestHome::isolate();                                                                                           \
        QCoreApplication app(argc, argv);                                                                              \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
