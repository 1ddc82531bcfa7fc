#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "framework/settings/Pictures.h"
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
        conn().execute(QStringLiteral("CREATE TABLE JBGoodsPicture (GoodsNo VARCHAR(20) PRIMARY KEY, Picture %1, DownLogNo INTEGER)")
                           .arg(conn().dialect().blobType()));
        cache = PictureCache{home.filePath(QStringLiteral("Image")), home.filePath(QStringLiteral("ConfigServer.ini")), QStringLiteral("Shop")};
    }

    void put(const char* goods, const QByteArray& picture, int logNo)
    {
        conn().execute(QStringLiteral("DELETE FROM JBGoodsPicture WHERE GoodsNo=?"), {QString::fromLatin1(goods)});
        conn().execute(QStringLiteral("INSERT INTO JBGoodsPicture (GoodsNo, Picture, DownLogNo) VALUES (?, ?, ?)"),
                       {QString::fromLatin1(goods), picture.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(picture), logNo});
    }
    QString file(const char* goods) const
    {
        return QDir(cache.tableFolder(QStringLiteral("JBGoodsPicture"))).filePath(QString::fromLatin1(goods) + QStringLiteral(".jpg"));
    }
    QString mark() const
    {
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
    DownloadPictures(conn(), cache, QStringLiteral("JBGoodsPicture"), 1);
    EXPECT_TRUE(QFile::exists(file("1001000001")));
    EXPECT_TRUE(QFile::exists(file("1001000002")));
    EXPECT_EQ(mark(), QStringLiteral("2"));
    EXPECT_TRUE(cache.tableFolder(QStringLiteral("JBGoodsPicture")).contains(QStringLiteral("/Shop/")));

    // A second run fetches nothing: a file removed locally is not written again.
    QFile::remove(file("1001000001"));
    DownloadTablePictures(conn(), cache, QStringLiteral("JBGoodsPicture"));
    EXPECT_FALSE(QFile::exists(file("1001000001")));
    // A picture removed on the server loses its file at the next run that fetches the row.
    put("1001000002", QByteArray(), 3);
    DownloadTablePictures(conn(), cache, QStringLiteral("JBGoodsPicture"));
    EXPECT_FALSE(QFile::exists(file("1001000002")));
    EXPECT_EQ(mark(), QStringLiteral("3"));
    // Every row in mode 0.
    DownloadPictures(conn(), cache, QStringLiteral("JBGoodsPicture"), 0);
    EXPECT_TRUE(QFile::exists(file("1001000001")));

    QLabel label;
    EXPECT_TRUE(ShowGoodsPicture(conn(), cache, &label, QStringLiteral("1001000001")));
    EXPECT_FALSE(label.pixmap().isNull());
    EXPECT_FALSE(ShowGoodsPicture(conn(), cache, &label, QStringLiteral("1001000002")));
    EXPECT_TRUE(label.pixmap().isNull());

    // Another account set keeps its own pictures and mark.
    PictureCache other = cache;
    other.dbName = QStringLiteral("Other");
    EXPECT_NE(other.tableFolder(QStringLiteral("JBGoodsPicture")), cache.tableFolder(QStringLiteral("JBGoodsPicture")));
    DownloadTablePictures(conn(), other, QStringLiteral("JBGoodsPicture"));
    EXPECT_TRUE(QFile::exists(QDir(other.tableFolder(QStringLiteral("JBGoodsPicture"))).filePath(QStringLiteral("1001000001.jpg"))));
}

LUMORA_INSTANTIATE_BACKENDS(PicturesTest);

} // namespace
