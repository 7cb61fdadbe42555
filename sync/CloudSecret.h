#pragma once

#include <QByteArray>

// The secret access key of the object store. It comes from the environment
// variable QUIVERLOCK_CLOUD_SECRET when that is set (automation), else from
// the system keychain (service "Quiverlock", key "CloudSecretKey"). It is
// held in memory only: never logged, shown or written anywhere.
namespace CloudSecret {

inline constexpr char kEnvironmentVariable[] = "QUIVERLOCK_CLOUD_SECRET";
inline constexpr char kKeychainService[] = "Quiverlock";
inline constexpr char kKeychainKey[] = "CloudSecretKey";
// How long a keychain read may take before it counts as unavailable.
inline constexpr int kKeychainTimeoutMs = 5000;

// Empty when neither source has one (no keychain service running, as on a
// headless machine, counts as none).
QByteArray read();

} // namespace CloudSecret
