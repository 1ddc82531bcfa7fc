#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "accountdb/AccountDatabase.h"
#include "accountdb/Schema.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/DbAdmin.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::db;

namespace {

QString templatePath(const QString& fileName = QStringLiteral("Vesk.dat"))
{
    return QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(fileName);
}

// The SELECT text of a data number with a condition: lists and queries hold "%s" for it, documents
// and pick lists take a WHERE clause appended.
QString withCondition(const QString& dataSql, const QString& condition)
{
    if (dataSql.contains(QLatin1String("%s")))
        return QString(dataSql).replace(QLatin1String("%s"), condition);
    return dataSql + QStringLiteral(" where ") + condition;
}

// "name:type, …" of the fields of an open dataset; names in lower case, as PostgreSQL folds those
// of "a.*".
std::string fieldTypes(const data::DataSet& dataSet)
{
    QStringList types;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        types << dataSet.fieldAt(i).name().toLower() + QLatin1Char(':') + data::fieldTypeName(dataSet.fieldAt(i).type());
    return types.join(QStringLiteral(", ")).toStdString();
}

class TemplateSetTest : public test::BackendTest {
protected:
    void TearDown() override
    {
        if (!m_restored.isEmpty()) {
            if (backend() == Backend::Postgres)
                conn().execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_restored.toLower()));
            else
                DropDatabase(conn(), m_restored);
        }
        test::BackendTest::TearDown();
    }

    std::unique_ptr<Connection> restoreTemplate(const QString& fileName = QStringLiteral("Vesk.dat"))
    {
        m_restored = QStringLiteral("Vesk_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        QString error;
        EXPECT_TRUE(RestoreDatabase(conn(), templatePath(fileName), m_restored, accountdb::Schema::account().statementsFor(), &error))
            << error.toStdString();
        auto db = std::make_unique<Connection>(databaseParams(conn().params(), m_restored));
        EXPECT_TRUE(db->open(&error)) << error.toStdString();
        return db;
    }

    QString m_restored;
};

TEST_P(TemplateSetTest, RestoredTemplateOpensEveryDataNumber)
{
    ASSERT_TRUE(QFileInfo::exists(templatePath())) << templatePath().toStdString();
    auto db = restoreTemplate();
    ASSERT_TRUE(db->isOpen());

    // The template file itself, an SQLite store, opened as it ships.
    ConnectionParams templateParams = ConnectionParams::sqliteFile(templatePath());
    templateParams.readOnly = true;
    Connection shipped(templateParams);
    QString error;
    ASSERT_TRUE(shipped.open(&error)) << error.toStdString();

    // The list is read whole first: on PostgreSQL a query run while another is still being read
    // discards the rest of the other's rows.
    QList<std::pair<QString, QString>> statements;
    {
        QSqlQuery rows = db->exec(QStringLiteral("SELECT DataNo, DataSql FROM XTSqlData ORDER BY DataNo"));
        while (rows.next())
            statements.append({rows.value(0).toString(), rows.value(1).toString()});
    }
    int opened = 0;
    int withRows = 0;
    for (const auto& [dataNo, dataSql] : statements) {
        SCOPED_TRACE(dataNo.toStdString());
        // The group rows of the column-settings tree carry no statement.
        if (dataSql.trimmed().isEmpty())
            continue;
        const QString sql = withCondition(dataSql, QStringLiteral("1=2"));
        try {
            // A new document opens its statement "where 1=2": typed fields, the same on both engines.
            data::DataSet empty;
            empty.open(*db, sql);
            EXPECT_TRUE(empty.isEmpty());
            data::DataSet onSqlite;
            onSqlite.open(shipped, sql);
            EXPECT_EQ(fieldTypes(empty), fieldTypes(onSqlite));
            // Every grid column of the data number is a column of its result.
            QStringList columns;
            QSqlQuery fields = db->exec(QStringLiteral("SELECT SqFieldName FROM XTSqlField WHERE DataNo=?"), {dataNo});
            while (fields.next())
                columns << fields.value(0).toString();
            for (const QString& column : columns)
                EXPECT_NE(empty.findField(column), nullptr) << column.toStdString();
            // Where the set has rows for it, they come in the same types.
            data::DataSet full;
            full.open(*db, withCondition(dataSql, QStringLiteral("1=1")));
            if (!full.isEmpty()) {
                EXPECT_EQ(fieldTypes(full), fieldTypes(empty));
                ++withRows;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        ++opened;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(withRows, 0);

    EXPECT_EQ(GetDatabaseVersion(*db), QStringLiteral("1.2"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo='001' AND SystemFlag=1")).toString(),
              QStringLiteral("系统管理员"));
    // New rows of numbered tables follow the restored ones.
    db->execute(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report) VALUES (?, ?, ?)"),
                {QStringLiteral("O'Neil"), QStringLiteral("frmUserInfo"), QByteArray("\x00\x01", 2)});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Report FROM XTReport WHERE ReportName=?"), {QStringLiteral("O'Neil")}).toByteArray(),
              QByteArray("\x00\x01", 2));
}

// The demonstration set is the empty one plus operators with rights and an unread welcome message each.
TEST_P(TemplateSetTest, DemonstrationSetAddsItsRowsToTheEmptyOne)
{
    ASSERT_TRUE(QFileInfo::exists(templatePath(QStringLiteral("yszt.dat"))));
    auto db = restoreTemplate(QStringLiteral("yszt.dat"));
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBUser")).toInt(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserCode=?"), {QStringLiteral("zhangsan")}).toString(),
              QStringLiteral("张三"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM XTOPRight WHERE UserNo='002'")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM FZOAInfo WHERE ReceiveOperaterID IN ('002','003') AND Flag=0")).toInt(), 2);
    // Numbered rows added later follow the demonstration rows.
    db->execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendSubject) VALUES ('002','001','ok')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT OAInfoNo) FROM FZOAInfo")).toInt(), 3);
}

LUMORA_INSTANTIATE_BACKENDS(TemplateSetTest);

} // namespace
