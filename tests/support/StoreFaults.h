#pragma once

#include <QFile>
#include <QString>

// Makes SQLite open the store at `path` read-only from now on, whoever runs
// the test (file modes do not stop root): a write version above 2 in its
// header. Every write then fails with SQLITE_READONLY.
inline bool MakeStoreReadOnly(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(18)) return false;
    return file.write("\x03", 1) == 1;
}
