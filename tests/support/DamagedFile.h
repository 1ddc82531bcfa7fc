#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>

#include "platform/db/Connection.h"

namespace lumora::test {

// Random bytes, the same for a seed.
inline QByteArray RandomBytes(qsizetype size, quint32 seed = 7)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Overwrites the page of a SQLite file that holds the root of a table or index (by its name in
// sqlite_master) with random bytes: the file still opens, and fails where that page is read.
inline bool DamageRootPage(const QString& file, const QString& objectName)
{
    int page = 0;
    int pageSize = 0;
    {
        db::ConnectionParams params = db::ConnectionParams::sqliteFile(file);
        params.readOnly = true;
        db::Connection reader(params, QStringLiteral("damage-") + QUuid::createUuid().toString(QUuid::Id128));
        if (!reader.open())
            return false;
        page = reader.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name=?"), {objectName}).toInt();
        pageSize = reader.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    }
    if (page < 2 || pageSize <= 0)
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * pageSize))
        return false;
    return f.write(RandomBytes(pageSize, static_cast<quint32>(page))) == pageSize;
}

} // namespace lumora::test
