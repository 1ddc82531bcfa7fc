#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/DurableFiles.h"
#include "tests/support/WatchedPipe.h"

using namespace lumora;

namespace {

// The system's calls, recorded by kind in order; the call named in `failing` fails.
class RecordedCalls : public FileSystemCalls {
public:
    bool fsyncFile(const QString& path, QString* errorText) override { return record("fsyncFile", [&] { return SystemFileCalls().fsyncFile(path, errorText); }); }
    bool rename(const QString& from, const QString& to, bool replace, QString* errorText) override
    {
        if (beforeRename)
            beforeRename(to);
        return record("rename", [&] { return SystemFileCalls().rename(from, to, replace, errorText); });
    }
    bool fsyncDir(const QString& folder, QString* errorText) override { return record("fsyncDir", [&] { return SystemFileCalls().fsyncDir(folder, errorText); }); }
    bool remove(const QString& path, QString* errorText) override { return record("remove", [&] { return SystemFileCalls().remove(path, errorText); }); }

    QStringList calls;
    QString failing;
    std::function<void(const QString& to)> beforeRename; // another program's work right before a rename

private:
    template <typename Call> bool record(const char* name, const Call& call)
    {
        calls << QLatin1String(name);
        return failing != QLatin1String(name) && call();
    }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

// The new file reaches the disk before it takes the name, the name before the old side files go;
// a step that fails stops the work with the old file under the name.
TEST(DurableFilesTest, ReplacesInAnOrderAPowerCutCannotMix)
{
    struct Case {
        const char* failing;
        QStringList calls;
        QByteArray target;
        bool sideFileLeft;
    };
    const Case cases[] = {
        {"", {"fsyncFile", "rename", "fsyncDir", "remove", "fsyncDir"}, "new", false},
        {"fsyncFile", {"fsyncFile"}, "old", true},
        {"rename", {"fsyncFile", "rename"}, "old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("set.db"));
        write(target, "old");
        write(target + QStringLiteral("-wal"), "old log");
        write(dir.filePath(QStringLiteral("staged")), "new");
        RecordedCalls calls;
        calls.failing = QLatin1String(c.failing);
        QString why;
        EXPECT_EQ(ReplaceFileDurably(dir.filePath(QStringLiteral("staged")), target, true, {target + QStringLiteral("-wal")}, &why, calls),
                  c.calls.size() == 5);
        EXPECT_EQ(calls.calls, c.calls);
        EXPECT_EQ(contents(target), c.target);
        EXPECT_EQ(QFileInfo::exists(target + QStringLiteral("-wal")), c.sideFileLeft);
    }
}

// Without replacing, a name taken meanwhile stays as it is; a small file is written whole.
TEST(DurableFilesTest, NeverReplacesWhenToldAndWritesSmallFilesWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("taken"));
    write(target, "someone else's");
    write(dir.filePath(QStringLiteral("staged")), "ours");
    QString why;
    EXPECT_FALSE(ReplaceFileDurably(dir.filePath(QStringLiteral("staged")), target, false, {}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(contents(target), "someone else's");
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("staged"))), "ours");

    RecordedCalls calls;
    const QString journal = dir.filePath(QStringLiteral("journal"));
    ASSERT_TRUE(WriteFileDurably(journal, "whole", &why, calls)) << why.toStdString();
    EXPECT_EQ(calls.calls, (QStringList{"fsyncFile", "rename", "fsyncDir"}));
    EXPECT_EQ(contents(journal), "whole");
    calls.failing = QStringLiteral("rename");
    EXPECT_FALSE(WriteFileDurably(journal, "half", &why, calls));
    EXPECT_EQ(contents(journal), "whole");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"journal", "staged", "taken"})) << "no part file left";
}

// A finished file takes the first free name of its kind: taken names are passed over, also one that
// another program takes between the look and the rename, and no file is ever replaced.
TEST(DurableFilesTest, PlacesAFileUnderAFreeNameWithoutReplacingOne)
{
    QTemporaryDir dir;
    const NewFileName name{dir.path(), QStringLiteral("set_20261215-101010"), QStringLiteral(".dat")};
    write(name.candidate(1), "first copy");
    write(dir.filePath(QStringLiteral("staged")), "ours");
    RecordedCalls calls;
    calls.beforeRename = [&](const QString& to) {
        if (to == name.candidate(2) && !QFileInfo::exists(to))
            write(to, "second copy");
    };
    QString why;
    const QString placed = PlaceFileDurably(dir.filePath(QStringLiteral("staged")), name, &why, calls);
    EXPECT_EQ(placed, dir.filePath(QStringLiteral("set_20261215-101010_3.dat"))) << why.toStdString();
    EXPECT_EQ(contents(name.candidate(1)), "first copy");
    EXPECT_EQ(contents(name.candidate(2)), "second copy");
    EXPECT_EQ(contents(placed), "ours");
    EXPECT_EQ(calls.calls, (QStringList{"fsyncFile", "rename", "rename", "fsyncDir"}));

    // A rename that fails for another reason names no file; the staged one stays.
    write(dir.filePath(QStringLiteral("staged")), "again");
    calls.failing = QStringLiteral("rename");
    EXPECT_EQ(PlaceFileDurably(dir.filePath(QStringLiteral("staged")), name, &why, calls), QString());
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("staged"))), "again");
    EXPECT_FALSE(QFileInfo::exists(name.candidate(4)));
}

// Part files of a target's writers that were killed go, with their journals: those PartFile makes
// and the one earlier versions wrote unheld. The part a living writer holds stays, and so does every
// file that is no part of that target: another program's download with its journal, or named like a
// held part, a finished copy, a pipe named like a part (never opened to wait for a writer) and a link
// named like a part (not followed).
TEST(DurableFilesTest, RemovesOnlyThePartsNoLivingWriterHolds)
{
    QTemporaryDir dir;
    QString why;
    const std::unique_ptr<PartFile> living = PartFile::create(dir.filePath(QStringLiteral("b.dat")), &why);
    ASSERT_TRUE(living) << why.toStdString();
    EXPECT_TRUE(QFileInfo(living->path()).fileName().startsWith(QStringLiteral("b.dat.")));
    EXPECT_EQ(QFileInfo(living->path()).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                          | QFileDevice::WriteUser),
              QFileDevice::Permissions()) << "readable by its owner only";
    QString killedPath;
    {
        const std::unique_ptr<PartFile> killed = PartFile::create(dir.filePath(QStringLiteral("a.dat")), &why);
        ASSERT_TRUE(killed) << why.toStdString();
        killedPath = killed->path();
    }
    const QString earlier = dir.filePath(QStringLiteral("a.dat.part"));
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    for (const QString& file :
         {killedPath + QStringLiteral("-journal"), earlier, earlier + QStringLiteral("-wal"), dir.filePath(QStringLiteral("film.mkv.part")),
          dir.filePath(QStringLiteral("movie.dat.part")), dir.filePath(QStringLiteral("movie.dat.part-journal")),
          dir.filePath(QStringLiteral("photos.0123456789abcdef0123456789abcdef.part")), dir.filePath(QStringLiteral("d.dat")), outside})
        write(file, "x");
    const QString link = dir.filePath(QStringLiteral("c.dat.fedcba9876543210fedcba9876543210.part"));
    ASSERT_TRUE(QFile::link(outside, link));
    test::WatchedPipe pipe(dir.filePath(QStringLiteral("e.dat.part")));
    ASSERT_TRUE(pipe.made());

    for (const char* target : {"a.dat", "b.dat", "c.dat", "e.dat"})
        RemoveAbandonedParts(dir.filePath(QLatin1String(target)), {QStringLiteral("-journal"), QStringLiteral("-wal")});
    EXPECT_FALSE(pipe.readerWaited()) << "opened the pipe and waited for a writer";
    EXPECT_TRUE(pipe.stillThere());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(outside), "x");
    // Every file but a.dat's parts with their side files.
    QStringList expected{QFileInfo(living->path()).fileName(), QFileInfo(link).fileName()};
    expected << QStringLiteral("d.dat") << QStringLiteral("e.dat.part") << QStringLiteral("film.mkv.part")
             << QStringLiteral("movie.dat.part") << QStringLiteral("movie.dat.part-journal") << QStringLiteral("outside.txt")
             << QStringLiteral("photos.0123456789abcdef0123456789abcdef.part");
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
}

} // namespace
