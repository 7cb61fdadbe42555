#pragma once

#include <QByteArray>
#include <QString>

// The object store of the sync tests and benchmarks: the local S3 server that
// scripts/test starts (its address in QUIVERLOCK_S3_ENDPOINT, s3rver's built-in
// credentials) or a folder. Each call writes the program's cloud settings.
namespace TestS3 {

inline constexpr char kEndpointVariable[] = "QUIVERLOCK_S3_ENDPOINT";
inline constexpr char kAccessKey[] = "S3RVER";
inline constexpr char kSecret[] = "S3RVER";
// Why a case that needs the server is skipped without it.
inline constexpr char kSkipMessage[] = "QUIVERLOCK_S3_ENDPOINT is not set: run scripts/test, or start the local S3 "
                                       "server (node tests/sync/s3server/start.js <dir> <port>) and export the "
                                       "variable";

// The local server's address; "" when none was started.
QString endpoint();
// The default bucket's address on the local server, for requests made
// without the program's client.
QString bucketUrl();
// An http address on this machine where nothing listens.
QString unreachableEndpoint();

// Drops the cloud settings and the secret variable: the store is then the
// default folder.
void reset();
// Points the cloud settings at the store named "s3" or "folder" ("" for the
// folder: the default one). The server gets s3rver's access key and secret
// (through QUIVERLOCK_CLOUD_SECRET). False, with nothing changed, for "s3"
// when no server was started.
bool useStore(const QString& store, const QString& folder = QString(), const QByteArray& secret = kSecret);

} // namespace TestS3

// In a test function: points the cloud settings at a store
// (TestS3::useStore's arguments), or skips the case when it needs the local
// server and none was started.
#define QUIVERLOCK_USE_STORE(...)                                                                                      \
    do {                                                                                                               \
        if (!TestS3::useStore(__VA_ARGS__)) {                                                                          \
            QSKIP(TestS3::kSkipMessage);                                                                               \
        }                                                                                                              \
    } while (0)
