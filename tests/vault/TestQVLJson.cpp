#include "util/TestHome.h"
#include "vault/QVLJson.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestQVLJson : public QObject
{
    Q_OBJECT

private slots:
    void isObjectText_data();
    void isObjectText();
    void escaped_data();
    void escaped();
    void toText_data();
    void toText();
};

void TestQVLJson::isObjectText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("object");
    QTest::newRow("empty object") << "{}" << true;
    QTest::newRow("blanks around") << " \r\n\t{ } \n" << true;
    QTest::newRow("fields") << R"({"Fields":[{"Title":"a","value":"b\"c\\d\u00e9\n"}],"Note":[]})" << true;
    QTest::newRow("numbers") << R"({"a":-0.5e+10,"b":0,"c":12,"d":1E3,"e":[true,false,null]})" << true;
    QTest::newRow("nested") << R"({"a":{"b":{"c":[[[]]]}}})" << true;
    QTest::newRow("array") << "[]" << false;
    QTest::newRow("string") << "\"x\"" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("trailing text") << "{} x" << false;
    QTest::newRow("two objects") << "{}{}" << false;
    QTest::newRow("unterminated") << R"({"a":"b)" << false;
    QTest::newRow("trailing comma") << R"({"a":1,})" << false;
    QTest::newRow("single quotes") << "{'a':1}" << false;
    QTest::newRow("bare key") << "{a:1}" << false;
    QTest::newRow("control character") << QString("{\"a\":\"x\ny\"}") << false;
    QTest::newRow("bad escape") << R"({"a":"\x"})" << false;
    QTest::newRow("short unicode escape") << R"({"a":"\u12"})" << false;
    QTest::newRow("leading zero") << R"({"a":01})" << false;
    QTest::newRow("lone minus") << R"({"a":-})" << false;
    QTest::newRow("dot without digits") << R"({"a":1.})" << false;
    QTest::newRow("bad literal") << R"({"a":tru})" << false;
    QTest::newRow("missing colon") << R"({"a" 1})" << false;
    QTest::newRow("too deep") << QString("{\"a\":") + QString(2000, '[') + QString(2000, ']') + "}" << false;
    QTest::newRow("base64 cipher text") << "AAAAAAAAAAA=" << false;
}

void TestQVLJson::isObjectText()
{
    QFETCH(QString, text);
    QFETCH(bool, object);
    QCOMPARE(QVLJson::isObjectText(text), object);
    if (object) {
        // What passes must parse as an object for the pages too.
        QVERIFY(QJsonDocument::fromJson(text.toUtf8()).isObject());
    }
}

void TestQVLJson::escaped_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "plain text";
    QTest::newRow("quotes and backslashes") << R"(a "b" \c\ \"d)";
    QTest::newRow("controls") << QString::fromUtf8("\x01\x08\x0c\n\r\t\x1f end");
    QTest::newRow("unicode") << QString::fromUtf8("密码 ✓ \xF0\x9F\x94\x91");
    QTest::newRow("markup") << "</script><b>x</b>";
}

void TestQVLJson::escaped()
{
    QFETCH(QString, value);
    const QString json = "{\"k\":\"" + QVLJson::escaped(value) + "\"}";
    QVERIFY(QVLJson::isObjectText(json));
    QCOMPARE(QJsonDocument::fromJson(json.toUtf8()).object().value("k").toString(), value);
}

void TestQVLJson::toText_data()
{
    QTest::addColumn<QString>("json"); // {"v": ...}
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << R"({"v":"abc"})"
                            << "abc";
    QTest::newRow("integer") << R"({"v":5})"
                             << "5";
    QTest::newRow("milliseconds") << R"({"v":1700000000123})"
                                  << "1700000000123";
    QTest::newRow("fraction") << R"({"v":2.5})"
                              << "2.5";
    QTest::newRow("bool") << R"({"v":true})"
                          << "true";
    QTest::newRow("null") << R"({"v":null})"
                          << "";
    QTest::newRow("missing") << R"({})"
                             << "";
    QTest::newRow("object") << R"({"v":{"b":1,"a":2}})"
                            << R"({"a":2,"b":1})";
}

void TestQVLJson::toText()
{
    QFETCH(QString, json);
    QFETCH(QString, text);
    QCOMPARE(QVLJson::toText(QJsonDocument::fromJson(json.toUtf8()).object().value("v")), text);
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLJson)
#include "TestQVLJson.moc"
