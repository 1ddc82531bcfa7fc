/*
 * Looks up a product by barcode in a SQLite library file and builds such a file from tab-separated
 * text. The lookup opens its own connection for each call and treats failures as "not found". The
 * writer creates the table and inserts all lines in one transaction, and reports the first error
 * with its line number where a line caused it. A failed build leaves no library file behind.
 */
#include "masterdata/goods/BarcodeLibrary.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "platform/db/Connection.h"

namespace lumora::masterdata {

std::optional<BarcodeLibraryItem> FindInBarcodeLibrary(const QString& libraryFile, const QString& barcode)
{
    if (barcode.isEmpty() || libraryFile.isEmpty() || !QFile::exists(libraryFile))
        return std::nullopt;
    db::ConnectionParams params = db::ConnectionParams::sqliteFile(libraryFile);
    params.readOnly = true;
    db::Connection library(params);
    if (!library.open())
        return std::nullopt;
    try {
        QSqlQuery row = library.exec(
            QStringLiteral("SELECT Barcode, GoodsName, Model, Unit, PArea FROM xtgoods WHERE Barcode = ?"), {barcode});
        if (!row.next())
            return std::nullopt;
        return BarcodeLibraryItem{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                  row.value(3).toString(), row.value(4).toString()};
    } catch (const db::DbException&) {
        // A file that is not a library is as good as none: the operator types the data.
        return std::nullopt;
    }
}

bool WriteBarcodeLibrary(const QString& tsvFile, const QString& libraryFile, QString* error)
{
    QFile source(tsvFile);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(tsvFile);
        return false;
    }
    // The source is open by now, so an unreadable text leaves the existing library in place.
    // CREATE TABLE below needs a file without the table.
    QFile::remove(libraryFile);
    // Qt keeps connections by name for the whole process; a fresh name keeps this one from
    // replacing another.
    const QString name = QStringLiteral("barcode-library-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(libraryFile);
        const auto fail = [&](const QString& reason) {
            *error = reason;
            return false;
        };
        // The query lives inside this lambda and is gone before the connection is closed and
        // removed.
        ok = [&] {
            if (!db.open())
                return fail(db.lastError().text());
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("CREATE TABLE xtgoods (Barcode VARCHAR(40) NOT NULL PRIMARY KEY, "
                                           "GoodsName VARCHAR(100) NOT NULL, Model VARCHAR(100), Unit VARCHAR(20), "
                                           "PArea VARCHAR(60))")))
                return fail(query.lastError().text());
            // Without a transaction SQLite would commit each insert separately, which is far
            // slower for a long list.
            db.transaction();
            query.prepare(QStringLiteral("INSERT INTO xtgoods (Barcode, GoodsName, Model, Unit, PArea) VALUES (?, ?, ?, ?, ?)"));
            bool heading = true;
            int lineNo = 0;
            while (!source.atEnd()) {
                const QString line = QString::fromUtf8(source.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
                ++lineNo;
                // The first line is skipped whatever it holds. Skipped lines are counted too, so
                // the number in an error message is the line's position in the text.
                if (heading || line.trimmed().isEmpty()) {
                    heading = false;
                    continue;
                }
                // Empty cells are kept: a barcode and a name followed by three tabs give five
                // cells, the last three empty, and pass.
                const QStringList cells = line.split(QLatin1Char('\t'));
                if (cells.size() != 5)
                    return fail(QStringLiteral("%1:%2: five columns expected").arg(tsvFile).arg(lineNo));
                for (int i = 0; i < cells.size(); ++i)
                    query.bindValue(i, cells.at(i));
                // A barcode that occurs twice violates the primary key and ends the build here.
                if (!query.exec())
                    return fail(QStringLiteral("%1:%2: %3").arg(tsvFile).arg(lineNo).arg(query.lastError().text()));
            }
            return db.commit() || fail(db.lastError().text());
        }();
        db.close();
    }
    // Must stay outside the block above: Qt requires that no QSqlDatabase or query still uses a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(libraryFile);
    return ok;
}

} // namespace lumora::masterdata
