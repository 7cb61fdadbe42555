#include "vault/QVLHealthCheck.h"

#include "passtools/QVLSecretMemory.h"
#include "passtools/QVLSecureRandom.h"
#include "support/SystemUtils.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"
#include "vault/QVLFieldTypes.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordCodec.h"
#include "vault/QVLRecordHistory.h"
#include "vault/QVLThreadConnection.h"
#include "vault/QVLWorkerThread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRunnable>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <vector>

namespace {

const char kSelectRecords[] = "SELECT id, Title, Deleted, TimeStamp, Fields FROM tb_password ORDER BY id";
// Estimates kept at most; the store starts over beyond it.
constexpr int kMaxKeptEstimates = 100000;
// New estimates from which a check spreads them over the processor's cores.
constexpr int kParallelFrom = 256;

QJsonObject localText(const QVLLocalText& text)
{
    return QJsonObject { { QStringLiteral("key"), text.key }, { QStringLiteral("text"), text.text } };
}

void wipePasswords(QList<QVLPasswordHealth::Record>& list)
{
    for (QVLPasswordHealth::Record& r : list) {
        QVLSecretMemory::wipe(r.password);
    }
}

QJsonObject item(const QString& id, const QString& title)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("title"), title } };
}

} // namespace

QVLHealthCheck::QVLHealthCheck(QVLConnection& connection)
    : m_connection(connection)
    , m_digestKey(QVLSecureRandom::bytes(32))
{
}

QVLHealthCheck::~QVLHealthCheck()
{
    stopBackground();
    forget();
    QVLSecretMemory::wipe(m_digestKey);
}

void QVLHealthCheck::forget()
{
    const QMutexLocker lock(&m_estimatesMutex);
    m_estimates.clear();
    m_recordKeyTag.clear();
}

void QVLHealthCheck::setClock(std::function<qint64()> msecsSinceEpoch)
{
    m_clock = std::move(msecsSinceEpoch);
}

QByteArray QVLHealthCheck::digest(const QByteArray& data) const
{
    return QMessageAuthenticationCode::hash(data, m_digestKey, QCryptographicHash::Sha256);
}

QByteArray QVLHealthCheck::estimateKey(const QString& password, const QStringList& userInputs) const
{
    QByteArray material = password.toUtf8();
    for (const QString& input : userInputs) {
        material.append('\0');
        material.append(input.toUtf8());
    }
    const QByteArray key = digest(material);
    QVLSecretMemory::wipe(material);
    return key;
}

void QVLHealthCheck::estimateAhead(const QList<QVLPasswordHealth::Record>& list, const QAtomicInt* cancelled)
{
    struct Job
    {
        QByteArray key;
        QString password;
        QStringList inputs;
        QVLPasswordStrength strength;
        bool done = false;
    };
    std::vector<Job> jobs;
    QSet<QByteArray> queued;
    for (const QVLPasswordHealth::Record& r : list) {
        if (r.password.isEmpty()) {
            continue;
        }
        // The same texts as QVLPasswordHealth::check gives its estimator.
        const QStringList inputs = QStringList(r.userInputs) << r.title;
        QByteArray key = estimateKey(r.password, inputs);
        if (m_estimates.contains(key) || queued.contains(key)) {
            continue;
        }
        queued.insert(key);
        jobs.push_back(Job { key, r.password, inputs, QVLPasswordStrength() });
    }
    const int threads = qBound(1, QThread::idealThreadCount(), 8);
    if (jobs.size() < size_t(kParallelFrom) || threads < 2) {
        return; // check() estimates them one by one
    }
    // Each thread estimates its own stride of the jobs; nothing else is shared.
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    for (int t = 0; t < threads; ++t) {
        pool.start(QRunnable::create([&jobs, t, threads, cancelled] {
            for (size_t i = size_t(t); i < jobs.size(); i += size_t(threads)) {
                if (cancelled && cancelled->loadAcquire()) {
                    return;
                }
                jobs[i].strength = QVLPasswordStrength::estimate(jobs[i].password, jobs[i].inputs);
                jobs[i].done = true;
            }
        }));
    }
    pool.waitForDone();
    if (m_estimates.size() + int(jobs.size()) > kMaxKeptEstimates) {
        m_estimates.clear();
    }
    for (Job& job : jobs) {
        if (job.done) {
            m_estimates.insert(job.key, job.strength);
        }
        QVLSecretMemory::wipe(job.password);
    }
}

QVLPasswordStrength QVLHealthCheck::estimate(const QString& password, const QStringList& userInputs)
{
    const QByteArray key = estimateKey(password, userInputs);
    const auto kept = m_estimates.constFind(key);
    if (kept != m_estimates.constEnd()) {
        return kept.value();
    }
    const QVLPasswordStrength strength = QVLPasswordStrength::estimate(password, userInputs);
    if (m_estimates.size() >= kMaxKeptEstimates) {
        m_estimates.clear();
    }
    m_estimates.insert(key, strength);
    return strength;
}

bool QVLHealthCheck::records(QList<QVLPasswordHealth::Record>* out)
{
    return m_connection.open() && records(m_connection.database(), QVLPassword::instance().key(), out);
}

bool QVLHealthCheck::records(const QSqlDatabase& db, const QString& recordKey, QList<QVLPasswordHealth::Record>* out)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QLatin1String(kSelectRecords))) {
        return false;
    }
    const QVLRecordCodec codec(recordKey);
    while (query.next()) {
        if (query.value(2).toInt() != 0) {
            continue; // in the trash
        }
        const QString stored = query.value(4).toString();
        QString json;
        if (stored.isEmpty() || !codec.decryptFields(stored, &json)) {
            continue; // no fields, or not readable with this key
        }
        const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
        QVLSecretMemory::wipe(json);
        const QJsonObject fields = doc.object();
        if (!QVLFieldTypes::hasFields(fields)) {
            continue; // notes only: not a login
        }
        QVLPasswordHealth::Record r;
        r.id = query.value(0).toString();
        r.title = SystemUtils::FromBase64Utf8(query.value(1));
        r.password = QVLFieldTypes::firstPassword(fields);
        r.changedMSecs = QVLRecordHistory::passwordChangedMSecs(fields, query.value(3).toLongLong());
        r.userInputs = QVLFieldTypes::userInputs(fields);
        *out << r;
    }
    return true;
}

QString QVLHealthCheck::reportText()
{
    if (!m_connection.open()) {
        return QString();
    }
    return reportTextOn(m_connection.database(), QVLPassword::instance().key(), m_connection.changeMark(), nullptr);
}

QString QVLHealthCheck::reportSoon()
{
    if (m_background && m_background->isFinished()) {
        m_background.reset();
        if (m_backgroundReport.isEmpty()) {
            return reportText(); // the check's own connection did not open: here, then
        }
    }
    if (!m_background && !m_backgroundReport.isEmpty() && m_backgroundMark == m_connection.changeMark()) {
        return m_backgroundReport;
    }
    if (!m_background) {
        if (!m_connection.open()) {
            return QString();
        }
        m_backgroundReport.clear();
        m_backgroundMark = m_connection.changeMark();
        m_background = std::make_unique<QVLWorkerThread>(
            [this, path = m_connection.path(), key = QVLConnection::keyText(m_connection.fileKey()),
             recordKey = QVLPassword::instance().key(), mark = m_backgroundMark](const QAtomicInt& cancelled) mutable {
                const QVLThreadConnection connection(path, std::move(key));
                m_backgroundReport = connection.isOpen()
                    ? reportTextOn(connection.database(), recordKey, mark, &cancelled)
                    : QString();
            });
    }
    return QStringLiteral("{\"pending\":true}");
}

void QVLHealthCheck::stopBackground()
{
    m_background.reset();
    m_backgroundReport.clear();
    const QMutexLocker lock(&m_usesMutex);
    m_uses.clear();
    m_usesMark.reset();
}

QString QVLHealthCheck::reportTextOn(const QSqlDatabase& db, const QString& recordKey, quint64 mark,
                                     const QAtomicInt* cancelled)
{
    QList<QVLPasswordHealth::Record> list;
    if (!records(db, recordKey, &list)) {
        return QString();
    }
    const Uses uses = usesOf(list);
    const QMutexLocker lock(&m_estimatesMutex);
    const QByteArray keyTag = digest(recordKey.toUtf8());
    if (keyTag != m_recordKeyTag) {
        m_estimates.clear();
        m_recordKeyTag = keyTag;
    }
    estimateAhead(list, cancelled);
    QString text;
    if (!cancelled || !cancelled->loadAcquire()) {
        QVLPasswordHealth health;
        health.setClock(m_clock ? m_clock : [] { return QVLClock::currentMSecsSinceEpoch(); });
        health.setEstimator(
            [this](const QString& password, const QStringList& inputs) { return estimate(password, inputs); });
        text = reportText(health.check(list), list.size());
        keepUses(uses, mark);
    }
    wipePasswords(list);
    return text;
}

QVLHealthCheck::Uses QVLHealthCheck::usesOf(const QList<QVLPasswordHealth::Record>& list) const
{
    Uses uses;
    for (const QVLPasswordHealth::Record& r : list) {
        if (!r.password.isEmpty()) {
            uses[estimateKey(r.password, QStringList())].append(Use { r.id, r.title });
        }
    }
    return uses;
}

void QVLHealthCheck::keepUses(const Uses& uses, quint64 mark)
{
    const QMutexLocker lock(&m_usesMutex);
    m_uses = uses;
    m_usesMark = mark;
}

QString QVLHealthCheck::usesText(const QString& password, const QString& exceptId)
{
    const quint64 mark = m_connection.changeMark();
    Uses uses;
    bool kept = false;
    {
        // The last list made, when nothing was written since.
        const QMutexLocker lock(&m_usesMutex);
        kept = m_usesMark && *m_usesMark == mark;
        if (kept) {
            uses = m_uses;
        }
    }
    if (!kept) {
        QList<QVLPasswordHealth::Record> list;
        if (!records(&list)) {
            return QString();
        }
        uses = usesOf(list);
        wipePasswords(list);
        keepUses(uses, mark);
    }
    QJsonArray found;
    for (const Use& use : uses.value(password.isEmpty() ? QByteArray() : estimateKey(password, QStringList()))) {
        if (use.id != exceptId) {
            found.append(item(use.id, use.title));
        }
    }
    return QString::fromUtf8(QJsonDocument(found).toJson(QJsonDocument::Compact));
}

QString QVLHealthCheck::reportText(const QVLPasswordHealth::Report& report, int checked)
{
    QJsonArray weak;
    for (const QVLPasswordHealth::WeakItem& w : report.weak) {
        QJsonObject o = item(w.id, w.title);
        o.insert(QStringLiteral("score"), w.score);
        if (!w.warning.isEmpty()) {
            o.insert(QStringLiteral("warning"), localText(w.warning));
        }
        QJsonArray suggestions;
        for (const QVLLocalText& s : w.suggestions) {
            suggestions.append(localText(s));
        }
        o.insert(QStringLiteral("suggestions"), suggestions);
        weak.append(o);
    }
    QJsonArray reused;
    for (const QList<QVLPasswordHealth::Item>& group : report.reused) {
        QJsonArray g;
        for (const QVLPasswordHealth::Item& i : group) {
            g.append(item(i.id, i.title));
        }
        reused.append(g);
    }
    QJsonArray old;
    for (const QVLPasswordHealth::OldItem& i : report.old) {
        QJsonObject o = item(i.id, i.title);
        o.insert(QStringLiteral("changed"), double(i.changedMSecs));
        o.insert(QStringLiteral("days"), i.ageDays);
        old.append(o);
    }
    QJsonArray none;
    for (const QVLPasswordHealth::Item& i : report.noPassword) {
        none.append(item(i.id, i.title));
    }
    const QJsonObject all { { QStringLiteral("checked"), checked },
                            { QStringLiteral("weak"), weak },
                            { QStringLiteral("reused"), reused },
                            { QStringLiteral("old"), old },
                            { QStringLiteral("noPassword"), none } };
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}
