#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

#include <algorithm>

#include "framework/export/GridExportSource.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/ScriptedMessageService.h"
#include "reports/base/OrderForms.h"
#include "reports/base/PanelConditions.h"
#include "reports/queries/NamedParameters.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "reports/templates/DocumentTemplates.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/reports/queries/DemoQueryTest.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/PrintedText.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/Utf8.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using reports::QueryDeclaration;

namespace {

using test::u;

// Opens the declared query windows for the window that asks, one per class and owner as the
// program's launcher does, and records the documents asked for.
class QueryLauncher : public windows::WindowLauncher {
public:
    explicit QueryLauncher(const forms::FormContext& context) : m_context(context) {}
    QStringList documents;
    // Owned by the window that asked: freed with it.
    QList<QPointer<reports::TfrmDeclaredQuery>> queries;
    QDateTime day;

    QWidget* openWindow(const QString&, const windows::WindowRequest&) override { return nullptr; }
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner) override
    {
        const QueryDeclaration* declaration = reports::FindQueryDeclaration(className);
        if (!declaration) {
            documents << className + QLatin1Char('/') + request.orderNo + QLatin1Char('/') + owner->objectName();
            return nullptr;
        }
        queries.removeIf([&](const QPointer<reports::TfrmDeclaredQuery>& open) {
            if (!open || (open->parentWidget() == owner && open->objectName() == declaration->formName)) {
                delete open.data();
                return true;
            }
            return false;
        });
        auto* window = new reports::TfrmDeclaredQuery(m_context, *declaration, owner);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->serverTime = [this] { return day; };
        window->show();
        queries.append(window);
        return window;
    }
    QWidget* findOpenWindow(const QString&) const override { return nullptr; }

private:
    const forms::FormContext& m_context;
};

class QueryDeclarationTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context.connection = &conn();
        context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), u("系统管理员"), true};
        context.services = &services;
        context.launcher = &launcher;
        launcher.day = QDateTime(QDate(2026, 11, 15), QTime(9, 0));
    }

    // Two transfers in the period and one before it.
    void addTransfers()
    {
        for (const char* store : {"S1", "S2"})
            conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(store), QString::fromLatin1(store), u(store[1] == '1' ? "总仓" : "门店'仓")});
        for (const char* goods : {"G1", "G2"})
            conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(goods), QString::fromLatin1(goods), QString::fromLatin1(goods)});
        const QVariantList orders[] = {
            {"DB001", "2026-11-03 00:00:00", "S1", "S2", 30.0, 20.0},
            {"DB002", "2026-11-20 00:00:00", "S2", "S1", 12.0, 10.0},
            {"DB003", "2026-10-31 00:00:00", "S1", "S2", 5.0, 4.0},
        };
        for (const QVariantList& order : orders)
            conn().execute(QStringLiteral("INSERT INTO CKMove (OrderNo, OrderDate, OutStoreNo, InStoreNo, Amount, CKAmount) VALUES (?,?,?,?,?,?)"),
                           order);
        const QVariantList lines[] = {
            {"DB001", 1, "G1", 2.0, 10.0, 20.0, 6.0, 12.0}, {"DB001", 2, "G2", 1.0, 10.0, 10.0, 8.0, 8.0},
            {"DB002", 1, "G1", 3.0, 4.0, 12.0, 3.0, 10.0},  {"DB003", 1, "G2", 1.0, 5.0, 5.0, 4.0, 4.0},
        };
        for (const QVariantList& line : lines)
            conn().execute(QStringLiteral("INSERT INTO CKMoveDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, Amount, CKPrice, CKAmount) "
                                          "VALUES (?,?,?,?,?,?,?,?)"),
                           line);
    }

    int count(const QString& sql, const QVariantList& values)
    {
        QSqlQuery query = conn().exec(sql, values);
        return query.next() ? query.value(0).toInt() : -1;
    }

    test::FakeServices services;
    QueryLauncher launcher{context};
    forms::FormContext context;
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

QStringList column(data::DataSet& rows, const char* field)
{
    QStringList out;
    const int at = rows.fieldIndex(QString::fromLatin1(field));
    for (int row = 0; row < rows.recordCount(); ++row)
        out << rows.valueAt(row, at).toString();
    return out;
}

// Every declaration against a new account set: its statement opens (a params-mode one bound with
// its declared parameters), its sums, masks, steps' columns and drill fields are columns of it, its
// panel columns are names, its module and date field are stored, and its drill targets open.
TEST_P(QueryDeclarationTest, EveryDeclarationHoldsAgainstANewAccountSet)
{
    ASSERT_FALSE(reports::QueryDeclarations().isEmpty());
    for (const QueryDeclaration& d : reports::QueryDeclarations()) {
        SCOPED_TRACE(d.className.toStdString());
        EXPECT_EQ(d.formName, windows::FormNameOfClass(d.className));
        const QString sql = metadata::OpenModuleSql(conn(), d.dataNo);
        ASSERT_FALSE(sql.isEmpty());
        data::DataSet rows;
        QString statement = sql;
        QHash<QString, QVariant> values;
        if (d.mode == reports::QueryMode::Where) {
            ASSERT_EQ(sql.count(QStringLiteral("%s")), 1);
            statement.replace(QStringLiteral("%s"), QStringLiteral(" 1=1 "));
        } else {
            for (const reports::QueryParameter& parameter : d.parameters)
                values.insert(parameter.name, QString());
        }
        if (reports::ExpandDaysOpen(statement, conn().dialect()))
            values.insert(reports::kDaysOpenToday, QStringLiteral("2026-11-15 09:00:00"));
        if (values.isEmpty()) {
            data::ReopenDataSet(conn(), rows, statement);
        } else {
            const reports::BoundStatement bound = reports::BindNamedParameters(statement, values);
            data::ReopenDataSet(conn(), rows, bound.sql, bound.values);
        }
        QStringList fields = d.sumFields + d.maskedFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field;
        for (const reports::QueryDrillRowValue& value : d.drill.rowValues)
            if (!value.field.isEmpty())
                fields << value.field;
        if (d.drill.rule != reports::QueryDrill::Rule::Query && d.drill.rule != reports::QueryDrill::Rule::None)
            fields << d.drill.numberField;
        if (d.drill.rule == reports::QueryDrill::Rule::Type || d.drill.rule == reports::QueryDrill::Rule::Kind)
            fields << d.drill.typeField;
        for (const reports::QueryAfterOpenStep& step : d.afterOpen) {
            if (step.kind == reports::QueryAfterOpenStep::Kind::Translate)
                fields << step.columns.split(QLatin1Char(','));
            if (step.kind == reports::QueryAfterOpenStep::Kind::Balance) {
                fields << step.columns.split(QLatin1Char(','));
                for (const auto& term : step.terms)
                    fields << term.second;
            }
        }
        if (!d.chartX.isEmpty())
            fields << d.chartX << d.chartY;
        for (const QString& field : fields)
            EXPECT_NE(rows.findField(field), nullptr) << field.toStdString();
        for (const reports::QueryPanelControl& control : d.panel)
            if (!control.hint.isEmpty()) {
                EXPECT_NO_THROW(metadata::cond::column(control.hint)) << control.hint.toStdString();
            }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTModule WHERE ModuleNo=?"), {d.formName}), 1);
        if (!d.dateField.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTFCondition WHERE ModuleNo=? AND FieldsName=? AND DataType=3 AND TypeValue=2"),
                            {d.formName, d.dateField}),
                      1);
        }
        QStringList documentWindows;
        for (const QString& name : reports::DocumentTypeNames())
            documentWindows << reports::DocumentWindowOfTypeName(name);
        // The point-of-sale ticket is no document type of the back office, but the retail queries open it.
        documentWindows << QStringLiteral("TfrmQTSaleOrder");
        // Nor is the cost adjustment, which moves no goods, but the stock ledger opens it.
        documentWindows << QStringLiteral("TfrmCKAdjPrice");
        QStringList targets;
        for (const reports::QueryDrillTarget& target : d.drill.targets)
            targets << target.className;
        for (const reports::QueryDrillType& type : d.drill.types)
            for (const reports::QueryDrillTarget& target : type.targets)
                targets << target.className;
        for (const QString& target : targets) {
            if (d.drill.rule == reports::QueryDrill::Rule::Query)
                EXPECT_NE(reports::FindQueryDeclaration(target), nullptr) << target.toStdString();
            else
                EXPECT_TRUE(documentWindows.contains(target)) << target.toStdString();
        }
    }
    EXPECT_EQ(messages.count(), 0);
}

// Every window opens with a condition line naming the period its first rows cover: this month's
// rows (the first query's condition, or the date edits a params window's statement takes) under
// 【时间段：本月】, read as the line a query leaves; a params window over empty dates (the payables)
// under 【时间段：全部】; a where-mode window's rows of every period under an empty line, as a query
// without dates leaves it. Both screens' languages.
TEST_P(QueryDeclarationTest, EveryWindowOpensWithTheLineOfItsRowsPeriod)
{
    const QString first = QStringLiteral("2026-11-01");
    const QString last = QStringLiteral("2026-11-30");
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage screen(language);
        QHash<QString, QString> opened;
        for (const QueryDeclaration& d : reports::QueryDeclarations()) {
            SCOPED_TRACE(d.className.toStdString() + (language == LanguageEnglish ? " English" : " Chinese"));
            reports::TfrmDeclaredQuery window(context, d);
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.serverTime = [this] { return launcher.day; };
            window.show();
            const bool editsThisMonth = window.dtBeginDate && window.dtBeginDate->text() == first && window.dtEndDate->text() == last;
            const bool editsEmpty = window.dtBeginDate && window.dtBeginDate->text().trimmed().isEmpty() && window.dtEndDate->text().trimmed().isEmpty();
            const bool params = d.mode == reports::QueryMode::Params;
            const bool rowsThisMonth = params ? editsThisMonth : d.period == reports::QueryPeriod::ThisMonth;
            // A params window over empty dates shows every period and says so; its query asks for dates.
            const bool rowsOfEveryPeriod = params && !d.dateField.isEmpty() && editsEmpty;
            if (rowsOfEveryPeriod) {
                EXPECT_NE(d.dateMessage, reports::QueryDateMessage::None);
            }
            const QString line = window.lblExplain->text();
            EXPECT_EQ(line, rowsThisMonth       ? reports::PeriodExplanation("本月")
                            : rowsOfEveryPeriod ? reports::PeriodExplanation("全部")
                                                : QString());
            if (language == LanguageEnglish) {
                EXPECT_FALSE(test::HasChinese(line)) << line.toStdString();
            }
            opened.insert(d.className, (window.dtBeginDate ? window.dtBeginDate->text().trimmed() + QLatin1Char('|') : QString()) + line);
        }
        for (const char* payables : {"TfrmQryPayTotal", "TfrmQryPayDetail"})
            EXPECT_EQ(opened.value(QLatin1String(payables)), QLatin1Char('|') + reports::PeriodExplanation("全部")) << payables;
    }
    EXPECT_EQ(u("【时间段：本月】"), [] {
        ScopedSessionLanguage screen(LanguageChinese);
        return reports::PeriodExplanation("本月");
    }());
    EXPECT_EQ(QStringLiteral("[Period: All]"), [] {
        ScopedSessionLanguage screen(LanguageEnglish);
        return reports::PeriodExplanation("全部");
    }());
}

// Columns under one title ("收款方式|现金", "收款方式|储值卡") are read together: where the footer
// sums an amount of such a group, it sums every amount of it (prices are never summed).
TEST_P(QueryDeclarationTest, AFooterSumsEveryAmountOfAGroupItSums)
{
    for (const QueryDeclaration& d : reports::QueryDeclarations()) {
        if (d.sumFields.size() < 2)
            continue;
        SCOPED_TRACE(d.className.toStdString());
        QHash<QString, QStringList> groups;
        QSqlQuery columns = conn().exec(QStringLiteral("SELECT SqFieldName, SqCFieldName FROM XTSqlField WHERE DataNo=? ORDER BY SerialNo"),
                                        {d.dataNo});
        while (columns.next()) {
            const QString field = columns.value(0).toString();
            const QString caption = columns.value(1).toString();
            if (caption.contains(QLatin1Char('|')) && !field.endsWith(QLatin1String("Price"), Qt::CaseInsensitive))
                groups[caption.section(QLatin1Char('|'), 0, 0)] << field;
        }
        const QStringList summed = d.sumFields.mid(1);
        for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
            const auto isSummed = [&](const QString& field) { return summed.contains(field, Qt::CaseInsensitive); };
            if (std::none_of(group->cbegin(), group->cend(), isSummed))
                continue;
            for (const QString& field : *group)
                EXPECT_TRUE(isSummed(field)) << group.key().toStdString() << "|" << field.toStdString();
        }
    }
}

// The transfer summary opens on the server's month, drills to the detail of the row's transfer
// with the period copied (twice leaves one detail window), and the detail drills to the transfer.
TEST_P(QueryDeclarationTest, TransferSummaryDrillsToItsDetailAndOnToTheTransfer)
{
    addTransfers();
    reports::TfrmDeclaredQuery total(context, *reports::FindQueryDeclaration(QStringLiteral("TfrmQryCKMoveTotal")));
    total.setAttribute(Qt::WA_DeleteOnClose, false);
    total.serverTime = [this] { return launcher.day; };
    total.show();
    EXPECT_EQ(total.objectName(), QStringLiteral("frmQryCKMoveTotal"));
    EXPECT_EQ(total.dtBeginDate->text(), QStringLiteral("2026-11-01"));
    EXPECT_EQ(total.dtEndDate->text(), QStringLiteral("2026-11-30"));
    EXPECT_EQ(column(total.dtsReport, "OrderNo"), (QStringList{"DB001", "DB002"}));
    EXPECT_EQ(column(total.dtsReport, "Quantity"), (QStringList{"3", "3"}));
    EXPECT_EQ(total.lblExplain->text(), u("【时间段：本月】"));
    EXPECT_TRUE(total.tbB->isVisibleTo(&total));
    EXPECT_EQ(total.dbgReportModel->footerText(total.dbgReportModel->columnOfField(QStringLiteral("Amount"))).toDouble(), 42.0);

    // The receiving warehouse's name holds a quote.
    total.findChild<QLineEdit*>(QStringLiteral("suiEdtInStore"))->setText(u("门店'仓"));
    total.suiBtQuery->click();
    EXPECT_EQ(column(total.dtsReport, "OrderNo"), (QStringList{"DB001"}));
    total.findChild<QLineEdit*>(QStringLiteral("suiEdtInStore"))->clear();
    total.suiBtQuery->click();

    total.dtsReport.setRecNo(1);
    total.tbB->click();
    total.dtsReport.setRecNo(0);
    total.tbB->click();
    ASSERT_EQ(launcher.queries.size(), 1);
    reports::TfrmDeclaredQuery& detail = *launcher.queries.front();
    EXPECT_EQ(detail.objectName(), QStringLiteral("frmQryCKMoveDetail"));
    EXPECT_EQ(detail.dtBeginDate->text(), QStringLiteral("2026-11-01"));
    EXPECT_EQ(column(detail.dtsReport, "OrderNo"), (QStringList{"DB001", "DB001"}));
    EXPECT_EQ(column(detail.dtsReport, "GoodsCode"), (QStringList{"G1", "G2"}));
    EXPECT_EQ(detail.lblExplain->text(), total.strQueryExplain);
    EXPECT_TRUE(detail.strPendingQuery.isEmpty());
    // Its own next query reads its panel again.
    detail.suiBtQuery->click();
    EXPECT_EQ(column(detail.dtsReport, "OrderNo"), (QStringList{"DB001", "DB001", "DB002"}));

    detail.dtsReport.setRecNo(2);
    detail.tbC->click();
    EXPECT_EQ(launcher.documents, (QStringList{u("TfrmCKMove/DB002/frmQryCKMoveDetail")}));
    EXPECT_EQ(messages.count(), 0);
}

// The default template of a query window prints its columns with the sums, the condition and the
// operator who printed; cost columns masked for an operator without the cost right print masked,
// and the grid the export reads shows them masked.
TEST_P(QueryDeclarationTest, TheDefaultTemplatePrintsTheConditionAndKeepsMasks)
{
    addTransfers();
    // Allowed the window, not the cost prices.
    context.SessionUser = {QStringLiteral("002"), QStringLiteral("clerk"), u("店员"), true};
    const QueryDeclaration& d = *reports::FindQueryDeclaration(QStringLiteral("TfrmQryCKMoveTotal"));
    const report::ReportTemplate layout =
        reports::QueryDefaultTemplate(reports::DocumentLineColumns(conn(), d.dataNo, d.sumFields.mid(1)), 0);
    services.print.rows.push_back({d.formName, {QStringLiteral("900"), d.caption}, layout.toBytes()});
    QStringList printed;
    services.print.onPrint = [&](const report::ReportInput& input) {
        for (const report::PreparedPage& page : report::ReportEngine().prepare(layout, input).pages)
            printed << page.texts();
    };
    reports::TfrmDeclaredQuery total(context, d);
    total.setAttribute(Qt::WA_DeleteOnClose, false);
    total.serverTime = [this] { return launcher.day; };
    total.show();
    QAction* item = total.suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm900"));
    ASSERT_NE(item, nullptr);
    total.PrintMenuClick(item);

    EXPECT_TRUE(printed.contains(u("查询条件: 【时间段：本月】"))) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed.filter(u("打印员：店员")).size() == 1) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("42")) || printed.contains(QStringLiteral("42.00"))) << printed.join(QLatin1Char('|')).toStdString();
    for (const char* number : {"DB001", "DB002"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(number))) << "the document numbers the grid shows: " << number;
    // Two rows and their sum masked; no cost figure printed.
    EXPECT_EQ(printed.count(QStringLiteral("******")), 3) << printed.join(QLatin1Char('|')).toStdString();
    for (const char* cost : {"20", "10", "20.00", "10.00"})
        EXPECT_FALSE(printed.contains(QString::fromLatin1(cost))) << cost;
    const int costColumn = total.dbgReportModel->columnOfField(QStringLiteral("CKAmount"));
    EXPECT_EQ(total.dbgReportModel->data(total.dbgReportModel->index(0, costColumn), Qt::DisplayRole).toString(), QStringLiteral("******"));

    // The English twin has no Chinese left.
    const report::ReportTemplate english =
        reports::QueryDefaultTemplate(reports::DocumentLineColumns(conn(), d.dataNo, d.sumFields.mid(1)), 1);
    for (const report::ReportBand& band : english.bands) {
        for (const report::ReportObject& object : band.objects) {
            // Variable names in brackets are not printed.
            const QString shown = QString(object.text).remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")));
            EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")))) << object.text.toStdString();
        }
    }
}

// A column an operator without the cost right must not read: what the goods cost or earned (by its
// field or caption, as the print templates know it), a cost by its name whatever its caption
// ("SaleCKAmount"), or the stock valued at cost, whose amount divided by its quantity is the cost
// price: an amount under a caption of stock held or moved ("期初|金额", "销售出库|金额", "库存金额") in
// a result of goods quantities, or an amount named as a stock quantity beside it ("BalanceAmount"
// beside "BalanceQuantity").
bool IsCostOrStockValueColumn(const QString& field, const QString& caption, const QStringList& fields)
{
    if (reports::IsCostOrMarginColumn(field, caption))
        return true;
    static const QRegularExpression costName(QStringLiteral("(CK|Cost)(Price|Amount)$"), QRegularExpression::CaseInsensitiveOption);
    if (costName.match(field).hasMatch())
        return true;
    static const QRegularExpression quantity(QStringLiteral("(Quantity|Qty)$"), QRegularExpression::CaseInsensitiveOption);
    const bool goods = !fields.filter(quantity).isEmpty();
    static const QStringList stockWords{u("期初"), u("期末"), u("结存"), u("库存"), u("入库"), u("出库"), u("收入"), u("发出")};
    if (goods && caption.contains(u("金额"))
        && std::any_of(stockWords.begin(), stockWords.end(), [&](const QString& word) { return caption.contains(word); }))
        return true;
    static const QRegularExpression stockAmount(QStringLiteral("^(Begin|Be|End|En|Balance|Stock|Store|In|Out)Amount$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch stem = stockAmount.match(field);
    return stem.hasMatch()
        && (fields.contains(stem.captured(1) + QStringLiteral("Quantity"), Qt::CaseInsensitive)
            || fields.contains(stem.captured(1) + QStringLiteral("Qty"), Qt::CaseInsensitive));
}

// The classification of the sweep below, on the columns it must and must not take.
TEST(CostOrStockValueColumn, KnownByNameOrCaption)
{
    const QStringList stock{QStringLiteral("GoodsCode"),     QStringLiteral("BeginQuantity"), QStringLiteral("BeginAmount"),
                            QStringLiteral("TSaleQuantity"), QStringLiteral("TSaleAmount"),   QStringLiteral("Quantity"),
                            QStringLiteral("Amount")};
    const QStringList money{QStringLiteral("ClientName"), QStringLiteral("BeginAmount"), QStringLiteral("NowInAmount"),
                            QStringLiteral("EndAmount")};
    const struct {
        const char* field;
        const char* caption;
        const QStringList* fields;
        bool cost;
    } cases[] = {
        {"CKAmount", "成本金额", &stock, true},         {"SaleCKAmount", "销售", &stock, true},
        {"ProfitAmount", "毛利", &stock, true},         {"BeginAmount", "期初|金额", &stock, true},
        {"TSaleAmount", "销售出库|金额", &stock, true}, {"Amount", "库存金额", &stock, true},
        {"BeginAmount", "期初", &stock, true},          {"Amount", "价税合计", &stock, false},
        {"Amount", "销售金额", &stock, false},          {"TSaleAmount", "销售", &stock, false},
        {"BeginAmount", "期初结存", &money, false},     {"NowInAmount", "本期发生|收入", &money, false},
        {"EndAmount", "期末|金额", &money, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCostOrStockValueColumn(QString::fromLatin1(c.field), u(c.caption), *c.fields), c.cost) << c.field << " " << c.caption;
}

// The declared query windows over the demonstration set, opened by an operator without the cost right.
class QueryCostSweepTest : public test::DemoQueryTest<> {};

// Every query window opened by an operator without the cost-price right on the demonstration set's
// November: no column of what the goods cost or earned or of the stock's value at cost shows a
// figure, in the rows of the grid, its footer or the export.
TEST_P(QueryCostSweepTest, NoCostOrStockValueFigureShowsWithoutTheCostRight)
{
    form.SessionUser = {QStringLiteral("998"), QStringLiteral("nobody"), u("店员"), true};
    const QString masked = QStringLiteral("******");
    int windows = 0;
    QStringList columns;
    QStringList holdingFigures;
    for (const QueryDeclaration& d : reports::QueryDeclarations()) {
        SCOPED_TRACE(d.className.toStdString());
        QHash<QString, QString> captions;
        QSqlQuery fields = demo->exec(QStringLiteral("SELECT SqFieldName, CClientName FROM XTSqlField WHERE DataNo=?"), {d.dataNo});
        while (fields.next())
            captions.insert(fields.value(0).toString().toLower(), fields.value(1).toString());
        auto window = open(d.className);
        ASSERT_NE(window, nullptr);
        if (!window->dtsReport.isActive())
            window->suiBtQuery->click();
        data::DataSet& rows = window->dtsReport;
        ASSERT_TRUE(rows.isActive());
        ++windows;
        const grid::DataSetModel& model = *window->dbgReportModel;
        const gridexport::GridExportSource exported(model);
        const QStringList names = rows.fieldNames();
        for (const QString& field : names) {
            const QString caption = captions.value(field.toLower());
            if (!IsCostOrStockValueColumn(field, caption, names))
                continue;
            const QString column = d.className + QLatin1Char('.') + field;
            columns << column;
            // Where the column shows a figure: the grid's rows and footer, the export's rows and footer.
            QStringList figures;
            const auto shows = [&](const QString& where, const QString& text) {
                if (!text.isEmpty() && text != masked)
                    figures << where + QStringLiteral(": ") + text;
            };
            if (rows.field(field).displayFormat() != masked)
                figures << QStringLiteral("format: ") + rows.field(field).displayFormat();
            const int at = rows.fieldIndex(field);
            const int shown = model.columnOfField(field);
            for (int row = 0; row < rows.recordCount(); ++row) {
                // A cost never set shows blank, as every empty number does.
                if (rows.valueAt(row, at).isNull())
                    continue;
                if (!holdingFigures.contains(column))
                    holdingFigures << column;
                shows(QStringLiteral("row %1").arg(row), rows.displayTextAt(row, at));
                if (shown >= 0)
                    shows(QStringLiteral("grid row %1").arg(row), model.data(model.index(row, shown), Qt::DisplayRole).toString());
            }
            if (shown >= 0 && model.hasFooter())
                shows(QStringLiteral("footer"), model.footerText(shown));
            for (int c = 0; c < exported.columnCount(); ++c) {
                if (exported.column(c).fieldName.compare(field, Qt::CaseInsensitive) != 0)
                    continue;
                for (int row = 0; row < exported.rowCount(); ++row)
                    shows(QStringLiteral("exported row %1").arg(row), exported.value(row, c).toString());
                shows(QStringLiteral("exported footer"), exported.column(c).footerValue.toString());
            }
            EXPECT_TRUE(figures.isEmpty()) << column.toStdString() << " (" << caption.toStdString() << ") shows " << figures.size()
                                           << " figures: " << figures.mid(0, 4).join(QStringLiteral("; ")).toStdString();
        }
    }
    EXPECT_EQ(windows, reports::QueryDeclarations().size());
    EXPECT_GE(windows, 120);
    for (const char* column : {"TfrmQryClientChanceDetail.CPrice", "TfrmQryClientChanceDetail.CAmount", "TfrmQryXSMLDetail.CKAmount"})
        EXPECT_TRUE(columns.contains(QLatin1String(column), Qt::CaseInsensitive)) << column;
    // The stock windows hold figures of the stock's value in November, all of them hidden.
    for (const char* column :
         {"TfrmQryCKTotal.BeginAmount", "TfrmQryCKTotal.TBuyAmount", "TfrmQryCKTotal.TNotBuyAmount", "TfrmQryCKTotal.TSaleAmount",
          "TfrmQryCKTotal.TNotSaleAmount", "TfrmQryCKTotal.EndAmount", "TfrmQryCKDetail.InAmount", "TfrmQryCKDetail.OutAmount",
          "TfrmQryCKDetail.BalanceAmount", "TfrmQryCKCurrStoreDetail.Amount", "TfrmQryCKXSMonthTotal.EnAmount", "TfrmQryXSZSTotal.Amount"})
        EXPECT_TRUE(holdingFigures.contains(QLatin1String(column), Qt::CaseInsensitive)) << column;
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
}

// Every declared window has its Chinese and English default templates in the empty account set.
TEST(QueryTemplates, ShippedInTheAccountSets)
{
    db::ConnectionParams shipped = db::ConnectionParams::sqliteFile(
        QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(QStringLiteral("Vesk.dat")));
    shipped.readOnly = true;
    db::Connection set(shipped);
    ASSERT_TRUE(set.open());
    for (const QueryDeclaration& d : reports::QueryDeclarations()) {
        SCOPED_TRACE(d.className.toStdString());
        QSqlQuery rows = set.exec(QStringLiteral("SELECT ReportName, Report FROM XTReport WHERE ModuleNo=? AND IsDefault=1 ORDER BY ReportNo"),
                                  {d.formName});
        QStringList names;
        while (rows.next()) {
            names << rows.value(0).toString();
            EXPECT_TRUE(report::ReportTemplate::fromBytes(rows.value(1).toByteArray()).has_value());
        }
        EXPECT_EQ(names, (QStringList{d.caption, TranslatePhrase(d.caption, 1)}));
    }
}

using lumora::test::brokenInsideAWord;

// Every declared window's shipped English default template, printed over rows as wide as real
// ones, breaks its captions only between words ("Department/" over "Workshop"), never inside one:
// a table too narrow for its caption words sets its captions smaller, never below 6 pt; its
// figures and codes keep 7 pt at least.
TEST(QueryTemplates, EnglishCaptionsBreakOnlyBetweenWords)
{
    db::ConnectionParams shipped = db::ConnectionParams::sqliteFile(
        QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(QStringLiteral("Vesk.dat")));
    shipped.readOnly = true;
    db::Connection set(shipped);
    ASSERT_TRUE(set.open());
    int captions = 0;
    for (const QueryDeclaration& d : reports::QueryDeclarations()) {
        SCOPED_TRACE(d.className.toStdString());
        const QVariant bytes = set.scalar(QStringLiteral("SELECT Report FROM XTReport WHERE ModuleNo=? AND ReportName=? AND IsDefault=1"),
                                          {d.formName, TranslatePhrase(d.caption, 1)});
        const auto layout = report::ReportTemplate::fromBytes(bytes.toByteArray());
        ASSERT_TRUE(layout.has_value());
        const std::vector<report::GridColumnInfo> columns = reports::DocumentLineColumns(set, d.dataNo, d.sumFields.mid(1));
        QStringList fields;
        for (const report::GridColumnInfo& c : columns)
            fields << c.field;
        report::MemoryDataSource lines(fields);
        for (int row = 0; row < 2; ++row) {
            QVariantList values;
            for (const report::GridColumnInfo& c : columns)
                values << (c.field == QLatin1String("Memo")                     ? QVariant()
                           : c.field.endsWith(QLatin1String("SerialNo"))         ? QVariant(row + 1)
                           : c.field.endsWith(QLatin1String("Rate"))             ? QVariant(13)
                           : c.field.contains(QLatin1String("Price"))            ? QVariant(12.5)
                           : c.field.contains(QLatin1String("Quantity"))         ? QVariant(120 + row)
                           : c.numeric                                           ? QVariant(1234.5 + row)
                           : c.field.contains(QLatin1String("Date"))             ? QVariant(QStringLiteral("2026-11-15"))
                           : c.field.endsWith(QLatin1String("No"))               ? QVariant(QStringLiteral("1111XD00000%1").arg(row))
                           : c.field.endsWith(QLatin1String("Name"))             ? QVariant(QStringLiteral("Office set %1").arg(row))
                                                                                : QVariant(QStringLiteral("G%1").arg(row)));
            lines.appendRow(values);
        }
        report::ReportInput input;
        input.lines = &lines;
        const report::PreparedReport r = report::ReportEngine().prepare(*layout, input);
        ASSERT_FALSE(r.pages.empty());
        for (const report::PreparedItem& item : r.pages.front().items) {
            if (item.kind != report::PreparedItem::Kind::Text || item.text.isEmpty())
                continue;
            const bool caption = item.fill.isValid();
            captions += caption;
            EXPECT_FALSE(brokenInsideAWord(item.text)) << item.text.toStdString();
            EXPECT_GE(item.font.pointSize, caption ? 6.0 : 7.0) << item.text.toStdString();
        }
    }
    EXPECT_GT(captions, 1000);
}

// The sales delivery details, the widest of the document queries, printed from their shipped
// default templates over the lines of a delivery with amounts of thousands and of millions: no
// caption word, figure or name's word is broken over two lines, nothing runs past its cell, the
// table keeps to the paper, and the figures of each row print at one size.
TEST(QueryTemplates, SalesDeliveryDetailsPrintEveryWordWhole)
{
    db::ConnectionParams shipped = db::ConnectionParams::sqliteFile(
        QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(QStringLiteral("Vesk.dat")));
    shipped.readOnly = true;
    db::Connection set(shipped);
    ASSERT_TRUE(set.open());
    const QueryDeclaration& d = *reports::FindQueryDeclaration(QStringLiteral("TfrmQryCKXSCheckDetail"));
    const std::vector<report::GridColumnInfo> columns = reports::DocumentLineColumns(set, d.dataNo, d.sumFields.mid(1));
    QStringList fields;
    for (const report::GridColumnInfo& c : columns)
        fields << c.field;
    for (const int language : {1, 0}) {
        const auto word = [&](const char* chinese) { return TranslatePhrase(u(chinese), language); };
        const QVariant bytes = set.scalar(QStringLiteral("SELECT Report FROM XTReport WHERE ModuleNo=? AND ReportName=? AND IsDefault=1"),
                                          {d.formName, TranslatePhrase(d.caption, language)});
        const auto layout = report::ReportTemplate::fromBytes(bytes.toByteArray());
        ASSERT_TRUE(layout.has_value());
        for (const double amount : {5678.9, 1234567.89}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language).arg(amount).toStdString());
            const QVariantMap line{{"OrderNo", "1111XS000001"}, {"OrderDate", "2026-11-15"}, {"ClientCode", "C001"},
                                   {"ClientName", u("华美贸易")}, {"StoreName", word("总仓")}, {"InOutTypeName", word("销售出库")},
                                   {"CheckStatus", word("已审核")}, {"SerialNo", 1}, {"GoodsCode", "G001"}, {"GoodsName", u("办公套装")},
                                   {"Model", "A4"}, {"Unit", u("套")}, {"Quantity", 10}, {"Price", amount / 10}, {"SaleAmount", amount},
                                   {"TaxRate", 13}, {"TaxAmount", amount * 0.13}, {"Amount", amount * 1.13}, {"CKPrice", amount / 20},
                                   {"CKAmount", amount / 2}, {"Memo", QVariant()}, {"EmployeeName", u("张三")},
                                   {"Operator", word("系统管理员")}, {"CheckMan", word("系统管理员")}};
            report::MemoryDataSource lines(fields);
            QVariantList values;
            for (const QString& field : fields)
                values << line.value(field);
            lines.appendRow(values);
            lines.appendRow(values);
            report::ReportInput input;
            input.lines = &lines;
            const report::PreparedReport r = report::ReportEngine().prepare(*layout, input);
            ASSERT_EQ(r.pageCount(), 1);
            QMap<double, QList<double>> figureSizes; // by the row's top
            double right = 0;
            for (const report::PreparedItem& item : r.pages.front().items) {
                if (item.kind != report::PreparedItem::Kind::Text || item.text.isEmpty())
                    continue;
                EXPECT_FALSE(brokenInsideAWord(item.text)) << item.text.toStdString();
                const double room = item.rect.width() - (item.frame ? 2 * report::kFramePaddingMm : 0);
                EXPECT_LE(report::textWidth(report::toQFont(item.font), item.text), room + 1e-6) << item.text.toStdString();
                right = std::max(right, item.rect.right());
                if (item.frame && QRegularExpression(QStringLiteral("^[0-9,.]+$")).match(item.text).hasMatch())
                    figureSizes[item.rect.top()] << item.font.pointSize;
            }
            EXPECT_LE(right, layout->page.size.width() - layout->page.margins.right() + 1e-6) << "the table keeps to the paper";
            ASSERT_EQ(figureSizes.size(), 3) << "two lines and the sums";
            for (const QList<double>& sizes : figureSizes)
                EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), *std::max_element(sizes.begin(), sizes.end()));
        }
    }
}

LUMORA_INSTANTIATE_BACKENDS(QueryDeclarationTest);
LUMORA_INSTANTIATE_BACKENDS(QueryCostSweepTest);

} // namespace
