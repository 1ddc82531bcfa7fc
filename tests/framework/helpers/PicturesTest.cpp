/*
 * Copies pictures from a database table into local JPEG files and stores the picture of a label
 * back into a row. DownLogNo ties the two sides together: a row carries its change number, and an
 * ini entry keeps the highest number already fetched, so a row counts as changed when its number
 * is above that mark. The tests raise the number to make a row count as changed, then look at the
 * files, the mark and the stored bytes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "framework/settings/Pictures.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;

namespace {

class PicturesTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name of the binary column type differs between databases, so it comes from the
        // dialect.
        conn().execute(QStringLiteral("CREATE TABLE JBGoodsPicture (GoodsNo VARCHAR(20) PRIMARY KEY, Picture %1, DownLogNo INTEGER)")
                           .arg(conn().dialect().blobType()));
        // Folder and ini file lie in a temporary directory, which is removed with the fixture, so
        // no mark or picture survives into another test.
        cache = PictureCache{home.filePath(QStringLiteral("Image")), home.filePath(QStringLiteral("ConfigServer.ini")), QStringLiteral("Shop")};
    }

    void put(const char* goods, const QByteArray& picture, int logNo)
    {
        // Deleting before inserting replaces a row without the upsert syntax that varies between
        // databases.
        conn().execute(QStringLiteral("DELETE FROM JBGoodsPicture WHERE GoodsNo=?"), {QString::fromLatin1(goods)});
        // A null array stands for a row without a picture. It is bound as a null that still has
        // the byte array type, so the column receives NULL and not an empty value.
        conn().execute(QStringLiteral("INSERT INTO JBGoodsPicture (GoodsNo, Picture, DownLogNo) VALUES (?, ?, ?)"),
                       {QString::fromLatin1(goods), picture.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(picture), logNo});
    }
    QString file(const char* goods) const
    {
        return QDir(cache.tableFolder(QStringLiteral("JBGoodsPicture"))).filePath(QString::fromLatin1(goods) + QStringLiteral(".jpg"));
    }
    QString mark() const
    {
        // The entry is named after account set and table together, so each pair has its own mark.
        return IniFile(cache.iniPath).readString(QStringLiteral("DownLogNo"), QStringLiteral("Shop.JBGoodsPicture"));
    }

    QTemporaryDir home;
    PictureCache cache;
};

TEST_P(PicturesTest, ChangedRowsOnlyAndOneFolderPerAccountSet)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
    }
    put("1001000001", jpeg, 1);
    put("1001000002", jpeg, 2);
    // No mark exists yet, so mode 1 fetches both rows and leaves the mark at 2, the higher of
    // their numbers.
    DownloadPictures(conn(), cache, QStringLiteral("JBGoodsPicture"), 1);
    EXPECT_TRUE(QFile::exists(file("1001000001")));
    EXPECT_TRUE(QFile::exists(file("1001000002")));
    EXPECT_EQ(mark(), QStringLiteral("2"));
    EXPECT_TRUE(cache.tableFolder(QStringLiteral("JBGoodsPicture")).contains(QStringLiteral("/Shop/")));

    // A second run fetches nothing: a file removed locally is not written again.
    QFile::remove(file("1001000001"));
    // The mark equals the highest number in the table, so no row qualifies. The file deleted above
    // is the probe: it would return if the row were fetched again.
    DownloadTablePictures(conn(), cache, QStringLiteral("JBGoodsPicture"));
    EXPECT_FALSE(QFile::exists(file("1001000001")));
    // A picture removed on the server loses its file at the next run that fetches the row.
    put("1001000002", QByteArray(), 3);
    // Number 3 is above the mark of 2, so the row is fetched, and its NULL picture means that the
    // file has to go.
    DownloadTablePictures(conn(), cache, QStringLiteral("JBGoodsPicture"));
    EXPECT_FALSE(QFile::exists(file("1001000002")));
    EXPECT_EQ(mark(), QStringLiteral("3"));
    // Every row in mode 0.
    DownloadPictures(conn(), cache, QStringLiteral("JBGoodsPicture"), 0);
    // This row has number 1, below the mark of 3, so only a run that ignores the mark can bring
    // its file back.
    EXPECT_TRUE(QFile::exists(file("1001000001")));

    QLabel label;
    EXPECT_TRUE(ShowGoodsPicture(conn(), cache, &label, QStringLiteral("1001000001")));
    EXPECT_FALSE(label.pixmap().isNull());
    EXPECT_FALSE(ShowGoodsPicture(conn(), cache, &label, QStringLiteral("1001000002")));
    // The label still held the previous picture. It must be emptied, or goods without a picture
    // would appear with that of another.
    EXPECT_TRUE(label.pixmap().isNull());

    // Another account set keeps its own pictures and mark.
    PictureCache other = cache;
    other.dbName = QStringLiteral("Other");
    EXPECT_NE(other.tableFolder(QStringLiteral("JBGoodsPicture")), cache.tableFolder(QStringLiteral("JBGoodsPicture")));
    // The copy shares folder and ini file and differs only in the account set. Its own mark is
    // still empty, so row 1 is fetched although the mark of Shop is already 3.
    DownloadTablePictures(conn(), other, QStringLiteral("JBGoodsPicture"));
    EXPECT_TRUE(QFile::exists(QDir(other.tableFolder(QStringLiteral("JBGoodsPicture"))).filePath(QStringLiteral("1001000001.jpg"))));
}

// The picture an edit dialog shows is stored into the goods row as JPEG, and a cleared picture
// empties the column; the batch writes exactly that.
TEST_P(PicturesTest, ShownPictureIsStoredAsJpegAndClearedToNull)
{
    // The old picture is a PNG, so the JPEG check further down can pass only if the bytes were
    // really replaced.
    QImage old(2, 2, QImage::Format_RGB32);
    old.fill(Qt::blue);
    QByteArray oldBytes;
    {
        QBuffer buffer(&oldBytes);
        buffer.open(QIODevice::WriteOnly);
        old.save(&buffer, "PNG");
    }
    put("1001000001", oldBytes, 1);
    put("1001000002", QByteArray(), 1);

    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QLabel shown;
    shown.setPixmap(QPixmap::fromImage(image));
    QLabel empty;

    data::DataSet rows;
    // The fixed order matters: the steps below rely on 1001000001 being the first row and
    // 1001000002 the second.
    rows.open(conn(), QStringLiteral("SELECT GoodsNo, Picture FROM JBGoodsPicture ORDER BY GoodsNo"));
    int changes = 0;
    rows.field(QStringLiteral("Picture")).setOnChange([&changes](data::Field&) { ++changes; });
    LoadJpegFromField(&shown, rows.field(QStringLiteral("Picture")));
    EXPECT_EQ(rows.state(), data::DataSetState::Edit);
    EXPECT_EQ(changes, 1) << "the field's change handler runs as for any write";
    // Read before moving on, because the field gives the value of the current row.
    const QByteArray stored = rows.field(QStringLiteral("Picture")).value().toByteArray();
    rows.next();
    LoadJpegFromField(&empty, rows.field(QStringLiteral("Picture")));
    EXPECT_TRUE(rows.field(QStringLiteral("Picture")).isNull());
    // Both edits are written together here, so the change to the first row has to outlast the move
    // to the second.
    rows.applyBatch(conn(), QStringLiteral("JBGoodsPicture"), {QStringLiteral("GoodsNo")});

    const QByteArray written =
        conn().scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo=?"), {QStringLiteral("1001000001")}).toByteArray();
    EXPECT_EQ(written, stored);
    // A JPEG stream begins with the bytes FF D8.
    ASSERT_TRUE(written.startsWith("\xFF\xD8")) << "a JPEG stream";
    QImage back;
    ASSERT_TRUE(back.loadFromData(written, "JPG"));
    EXPECT_EQ(back.size(), QSize(16, 8));
    // JPEG is lossy, so the colour is compared with a tolerance of 12 and at the centre of the
    // single-coloured picture.
    const QColor middle = back.pixelColor(8, 4);
    EXPECT_NEAR(middle.red(), 200, 12);
    EXPECT_NEAR(middle.green(), 30, 12);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo=?"), {QStringLiteral("1001000002")}).isNull());

    // The picture stored is what the dialog shows, whatever the row held before.
    rows.first();
    // The first row now holds a JPEG, so an empty label must turn a filled column into NULL; the
    // earlier case began with a column that was already NULL.
    LoadJpegFromField(&empty, rows.field(QStringLiteral("Picture")));
    rows.applyBatch(conn(), QStringLiteral("JBGoodsPicture"), {QStringLiteral("GoodsNo")});
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo=?"), {QStringLiteral("1001000001")}).isNull());
}

LUMORA_INSTANTIATE_BACKENDS(PicturesTest);

} // namespace
