#include "passtools/QVLPasswordHealth.h"

#include "passtools/QVLPasswordStrength.h"
#include "passtools/QVLSecretMemory.h"
#include "passtools/QVLSecureRandom.h"

#include <QDateTime>
#include <QHash>
#include <sodium.h>

namespace {

constexpr qint64 kMSecsPerDay = 24 * 60 * 60 * 1000;

} // namespace

int QVLPasswordHealth::Report::reusedCount() const
{
    int n = 0;
    for (const QList<Item>& group : reused) {
        n += group.size();
    }
    return n;
}

void QVLPasswordHealth::setClock(std::function<qint64()> msecsSinceEpoch)
{
    m_clock = std::move(msecsSinceEpoch);
}

void QVLPasswordHealth::setEstimator(Estimator estimator)
{
    m_estimator = std::move(estimator);
}

QVLPasswordHealth::Report QVLPasswordHealth::check(const QList<Record>& records) const
{
    Report report;
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    // A calendar year back from now, so that leap years count right.
    const qint64 oldBefore = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).addYears(-1).toMSecsSinceEpoch();

    unsigned char key[crypto_generichash_KEYBYTES];
    QVLSecureRandom::fill(key, sizeof key);
    // Digest of each password -> its group: the records that use it.
    QHash<QByteArray, QList<Item>> byDigest;
    QList<QByteArray> digestOrder;

    for (const Record& record : records) {
        const Item item { record.id, record.title };
        if (record.password.isEmpty()) {
            report.noPassword << item;
            continue;
        }

        const QStringList inputs = QStringList(record.userInputs) << record.title;
        const QVLPasswordStrength strength = m_estimator ? m_estimator(record.password, inputs)
                                                         : QVLPasswordStrength::estimate(record.password, inputs);
        if (strength.score() <= kWeakScore) {
            report.weak << WeakItem { record.id, record.title, strength.score(), strength.warning(),
                                      strength.suggestions() };
        }

        if (record.changedMSecs > 0 && record.changedMSecs < oldBefore) {
            report.old << OldItem { record.id, record.title, record.changedMSecs,
                                    int((now - record.changedMSecs) / kMSecsPerDay) };
        }

        QByteArray utf8 = record.password.toUtf8();
        QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
        crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()),
                           reinterpret_cast<const unsigned char*>(utf8.constData()), size_t(utf8.size()), key,
                           sizeof key);
        QVLSecretMemory::wipe(utf8);
        QList<Item>& group = byDigest[digest];
        if (group.isEmpty()) {
            digestOrder << digest;
        }
        group << item;
    }
    QVLSecretMemory::wipe(key, sizeof key);

    for (const QByteArray& digest : qAsConst(digestOrder)) {
        const QList<Item>& group = byDigest.value(digest);
        if (group.size() > 1) {
            report.reused << group;
        }
    }
    return report;
}
