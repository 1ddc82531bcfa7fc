/*
 * Opens the production query windows over a demonstration database and checks their rows, filters,
 * drills, translations and cost masks. The expected figures come from separate statements on the
 * document tables, so a window is not measured against its own query. Drills go through a test
 * launcher, which opens a real window when the class has a query declaration and otherwise just
 * notes which document was asked for. Tests that need an unfinished order add it before opening
 * the windows whose rows they check, since a window reads its rows when it opens or when its query
 * button is clicked.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include "documents/service/DocumentService.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/core/Currency.h"
#include "platform/grid/DataGridView.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "stock/production/materials/ManuOrderLines.h"
#include "stock/production/materials/ManuReceipt.h"
#include "stock/production/materials/MaterialDocumentKind.h"
#include "stock/production/orders/ProductionOrders.h"
#include "tests/reports/queries/DemoQueryTest.h"
#include "tests/support/Utf8.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using reports::QueryDeclaration;
using reports::QueryDrill;
using reports::TfrmDeclaredQuery;
using test::u;

// Named: the test files of this folder are compiled together.
namespace production_queries {


// The production queries and where a row of each drills: a document window, a query window, or
// nowhere (nullptr).
struct WindowCase {
    // Serves both as the key for the declaration lookup and as the class name passed to open().
    const char* className;
    // The drill test turns nullptr into an empty name and then expects no drill rule and no
    // recorded document.
    const char* drillsTo;
};
// The drill test and the cost mask test both walk this table. A new entry whose declaration has
// masked fields also changes the count of 7 expected at the end of the mask test.
const WindowCase kWindows[] = {
    {"TfrmQrySCMPDetail", "TfrmSCMPlan"},
    {"TfrmQrySCMPTotal", nullptr},
    {"TfrmQrySCManuDetail_TT", "TfrmSCManuOrder"},
    {"TfrmQrySCManuDetail", "TfrmQrySCManuDetail_TT"},
    {"TfrmQrySCInStoreGoodsTotal", "TfrmQrySCManuDetail"},
    {"TfrmQrySCInStoreDepTotal", "TfrmQrySCManuDetail"},
    {"TfrmQrySCInStoreDetail", "TfrmSCInStoreOrder"},
    {"TfrmQrySCInStoreTotal", "TfrmQrySCInStoreDetail"},
    {"TfrmQrySCTakeGoodsTotal", nullptr},
    {"TfrmQrySCTakeDepGoodsTotal", nullptr},
    {"TfrmQryTakeMaterialDetail", "TfrmSCTakeMaterial"},
    {"TfrmQryTakeMateriTotal", "TfrmQryTakeMaterialDetail"},
    {"TfrmQryTakeReMaterialDetail", "TfrmReturnMaterial"},
    {"TfrmQryTakeReMaterialTotal", "TfrmQryTakeReMaterialDetail"},
};


// The launcher of these tests: one query window per class, owned by the window that drilled (a
// second drill to the class replaces it, its owner's deletion deletes it), its server time fixed;
// the documents asked for are recorded as "class/number".
class OwnedTargets : public windows::WindowLauncher {
public:
    // The context is kept by reference and has to outlive the launcher; the server time is the
    // launcher's own copy.
    OwnedTargets(const forms::FormContext& context, QDateTime serverTime) : m_context(context), m_serverTime(std::move(serverTime)) {}
    // Grows with each document drill until a test clears it, so a test that compares the whole
    // list clears it just before its drill.
    QStringList documents;
    // QPointer turns null when its window is deleted, by the launcher or along with its owner. A
    // class can therefore have an entry here and still have no window.
    QHash<QString, QPointer<TfrmDeclaredQuery>> queries;

    // A request for a window without an owner opens nothing and leaves no trace in documents or
    // queries.
    QWidget* openWindow(const QString&, const windows::WindowRequest&) override { return nullptr; }
    // The declaration lookup separates the two kinds of drill: a class with a declaration is
    // opened as a query window under the given owner, and one without is taken for a document
    // window.
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner) override
    {
        const QueryDeclaration* declaration = reports::FindQueryDeclaration(className);
        if (!declaration) {
            // For an order numbered X the entry reads "TfrmSCManuOrder/X". The caller gets nullptr
            // because no widget is made.
            documents << className + QLatin1Char('/') + request.orderNo;
            return nullptr;
        }
        // The old window goes before the new one is made, and the windows it owns go with it. For
        // a class not opened yet, or one already closed, the pointer is null and delete does
        // nothing.
        delete queries.value(className).data();
        TfrmDeclaredQuery* query = test::OpenDrilledQuery(m_context, *declaration, owner, m_serverTime);
        queries.insert(className, query);
        return query;
    }
    // Reports that no window is open, so a caller finds none here to reuse.
    QWidget* findOpenWindow(const QString&) const override { return nullptr; }
    // Gives nullptr both for a class that was not drilled to and for one whose window has since
    // been deleted.
    TfrmDeclaredQuery* query(const char* className) const { return queries.value(QString::fromLatin1(className)).data(); }
    // Deleting an owner also deletes the query windows below it. The loop is unharmed by this
    // because their QPointers are null by the time it reaches them. The hash keeps its entries,
    // which then read as null.
    void closeAll()
    {
        for (const QPointer<TfrmDeclaredQuery>& query : queries)
            delete query.data();
    }

private:
    const forms::FormContext& m_context;
    const QDateTime m_serverTime;
};

// Adds to the shared fixture what production needs: a second order in a known state and short ways
// to read a cell. The database, the message record, the launcher and helpers such as open,
// figures, column and total are inherited from DemoQueryTest.
class ProductionQueriesTest : public test::DemoQueryTest<OwnedTargets> {
protected:
    // A window from the first of November to `last` (the parameterised ones open with empty date
    // edits).
    std::unique_ptr<TfrmDeclaredQuery> november(const char* className, const QString& last = QStringLiteral("2026-11-30"))
    {
        return openOver(QString::fromLatin1(className), kFirst, last);
    }

    // A second manufacture order of the plan, made by the wholesale group in November and not
    // finished: 10 of its first material issued and 2 returned, an issue of 1 left unapproved, 60 of
    // its 100 sets received. Returns its number.
    QString addUnfinishedOrder()
    {
        using namespace stock::production;
        // The new order makes the goods of an approved plan. The department and receipt chain
        // tests depend on both orders making the same goods, which gives one goods row, or two
        // rows that differ in department alone.
        const QString plan = demo->scalar(QStringLiteral("SELECT MIN(OrderNo) FROM SCMPlan WHERE CheckFlag=1")).toString();
        const QString product = demo->scalar(QStringLiteral("SELECT GoodsNo FROM SCMPlan WHERE OrderNo=?"), {plan}).toString();
        QList<QVariantMap> materials;
        // The materials are copied from the lowest-numbered order at half their quantity, so a
        // line of 50 becomes 25, and the price is kept.
        QSqlQuery lines = demo->exec(QStringLiteral("SELECT GoodsNo, Quantity, CKPrice FROM SCManuOrderDetail WHERE OrderNo=(SELECT MIN(OrderNo) FROM SCManuOrder) "
                                                    "ORDER BY SerialNo"));
        while (lines.next())
            materials.append({{QStringLiteral("GoodsNo"), lines.value(0)},
                              {QStringLiteral("Quantity"), lines.value(1).toDouble() / 2},
                              {QStringLiteral("CKPrice"), lines.value(2)}});
        // The 100 made here and the 60 received further down give the unfinished quantity of 40
        // that the figures test expects.
        const QVariantMap header{{QStringLiteral("OrderDate"), QStringLiteral("2026-11-20 09:00:00")},
                                 {QStringLiteral("DepartmentNo"), kWholesale},
                                 {QStringLiteral("GoodsNo"), product},
                                 {QStringLiteral("Quantity"), 100},
                                 {QStringLiteral("MPlanOrderNo"), plan},
                                 {QStringLiteral("BeginDate"), QStringLiteral("2026-11-20 00:00:00")},
                                 {QStringLiteral("EndDate"), QStringLiteral("2026-11-30 00:00:00")}};
        const documents::SaveResult order = service(SCManuOrderType()).CreateAndApprove(header, materials);
        EXPECT_TRUE(order.saved()) << order.error.toStdString();

        // The first line offered for issue is the model for the issues and the return below. The
        // order has to offer at least one line, since first() needs a list that is not empty.
        QVariantMap line = OfferedDocumentLines(*demo, order.orderNo, ManuOffer::ToIssue).first();
        // The amount came with the offered quantity, which is replaced below, so it is not carried
        // into the new documents.
        line.remove(QStringLiteral("CKAmount"));
        // Makes one material document with a single line and returns its number. The line is
        // copied on each call, so a quantity set for one document does not reach the next. With
        // approve false the document is saved and stays unapproved.
        const auto material = [&](MaterialKind kind, double quantity, const char* day, bool approve) {
            QVariantMap taken = line;
            taken.insert(QStringLiteral("Quantity"), quantity);
            const QVariantMap head{{QStringLiteral("StoreNo"), kMainStore},
                                   {QStringLiteral("DepartmentNo"), kWholesale},
                                   {QStringLiteral("OrderDate"), QString::fromLatin1(day)}};
            documents::DocumentService stored = service(MaterialDocumentKindOf(kind));
            const documents::SaveResult saved = approve ? stored.CreateAndApprove(head, {taken}) : stored.Save(head, {taken});
            EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
            return saved.orderNo;
        };
        // The approved documents leave 10 − 2 = 8 used. The third, of 1, is saved without
        // approval; if the windows counted it, the used quantity would come out as 9.
        material(MaterialKind::Issue, 10, "2026-11-21 08:00:00", true);
        returned = material(MaterialKind::Return, 2, "2026-11-22 08:00:00", true);
        unapprovedIssue = material(MaterialKind::Issue, 1, "2026-11-23 08:00:00", false);
        EXPECT_EQ(SetManuFinished(*demo, order.orderNo), QString());

        // The draft covers 60 of the 100 ordered. The store and the date are put into its header
        // before it is saved.
        ReceiptDraft receipt = DraftReceipt(*demo, order.orderNo, 60);
        receipt.header.insert(QStringLiteral("StoreNo"), kMainStore);
        receipt.header.insert(QStringLiteral("OrderDate"), QStringLiteral("2026-11-25 17:00:00"));
        const documents::SaveResult received = SaveManuReceipt(*demo, form.AccountOptions, QStringLiteral("system"), receipt.header, receipt.lines);
        EXPECT_TRUE(received.saved()) << received.error.toStdString();
        // Saving and approving are separate steps for a receipt. The expected figures select
        // CheckFlag=1, so without the approval nothing would count as received and 100 would stay
        // unfinished instead of 40.
        EXPECT_TRUE(service(ManuReceiptType()).Approve(received.orderNo).done);
        return order.orderNo;
    }

    // Builds a new service for the document type on each call, working on the test's database as
    // the user "system".
    documents::DocumentService service(const documents::DocumentType& type)
    {
        return documents::DocumentService(*demo, form.AccountOptions, QStringLiteral("system"), type);
    }

    // Reads a cell by row number and column name. A null cell comes back as an empty text here and
    // as 0 from number() below.
    static QString text(data::DataSet& rows, int row, const QString& field) { return rows.valueAt(row, rows.fieldIndex(field)).toString(); }
    static double number(data::DataSet& rows, int row, const QString& field) { return rows.valueAt(row, rows.fieldIndex(field)).toDouble(); }

    // The department of the second order and of its issues and return. The figures test finds it
    // again by typing 006 as the department code.
    const QString kWholesale = QStringLiteral("11110006");
    // The store named in the material documents and in the receipt of the second order.
    const QString kMainStore = QStringLiteral("1111000001");
    // The number of the approved return of 2, which the red copy test reverses. It is empty until
    // addUnfinishedOrder has run.
    QString returned;
    // The number of the issue of 1 left unapproved, kept so that a test can check that the issue
    // list leaves it out. It is also empty until addUnfinishedOrder has run.
    QString unapprovedIssue;
};

// Each window opens on November with rows (the parameterised ones on every approved movement, their
// date edits empty); its label, sums, keys, masks and drill fields are columns of its result in any
// case, a parameter's name is in its statement; each panel control with a value of the rows runs
// and keeps rows; a window without sums shows no footer; a row drills where the table says; its
// captions have English.
TEST_P(ProductionQueriesTest, EachWindowOpensRunsItsControlsAndDrills)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.className);
        auto window = open(c.className);
        // A failed ASSERT leaves the whole test, so the remaining windows of the table are not
        // reached; a failed EXPECT lets the loop go on.
        ASSERT_NE(window, nullptr);
        const QueryDeclaration& d = window->declaration();
        data::DataSet& rows = window->dtsReport;
        ASSERT_TRUE(rows.isActive());
        EXPECT_GT(rows.recordCount(), 0);
        EXPECT_EQ(messages.titles(), QStringList());
        EXPECT_EQ(window->dbgReport->footerVisible(), !d.sumFields.isEmpty());

        // Collects the column names the declaration relies on. They are plain strings matched to
        // the result by name, so a renamed column shows up here rather than when a user drills.
        QStringList fields = d.sumFields + d.maskedFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field;
        for (const reports::QueryDrillRowValue& value : d.drill.rowValues)
            fields << value.field;
        // The number field is looked at under the Document rule alone; the other rules are not
        // expected to fill it.
        if (d.drill.rule == QueryDrill::Rule::Document)
            fields << d.drill.numberField;
        expectColumns(rows, fields);
        if (d.mode == reports::QueryMode::Params) {
            EXPECT_TRUE(window->dtBeginDate->text().trimmed().isEmpty());
            // The statement comes from the module metadata while the parameter names come from the
            // declaration, so the two can drift apart. A parameter GoodsCode is looked for as
            // ":GoodsCode", in any case.
            const QString sql = metadata::OpenModuleSql(*demo, d.dataNo);
            for (const reports::QueryParameter& parameter : d.parameters)
                EXPECT_TRUE(sql.contains(QLatin1Char(':') + parameter.name, Qt::CaseInsensitive)) << parameter.name.toStdString();
            // From here on the parameterised window needs both dates, because its query button
            // stops at an empty one. The control loop below clicks that button again and relies on
            // the period set here.
            window->dtBeginDate->setDate(day(kFirst));
            window->dtEndDate->setDate(day(kLast));
            window->suiBtQuery->click();
            EXPECT_GT(rows.recordCount(), 0);
        }

        // Tries the controls one at a time: take a value from the first row, filter by it, check
        // the rows, then clear it again.
        for (const reports::QueryPanelControl& control : d.panel) {
            SCOPED_TRACE(control.name.toStdString());
            auto* edit = window->findChild<QLineEdit*>(control.name);
            ASSERT_NE(edit, nullptr);
            // The hint names the compared column, with or without a table prefix: "b.GoodsCode"
            // gives "GoodsCode", and a hint without a dot is taken whole.
            const QString compared = control.hint.section(QLatin1Char('.'), -1);
            ASSERT_NE(rows.findField(compared), nullptr) << "the rows show the compared column";
            const QString sample = text(rows, 0, compared);
            edit->setText(sample);
            window->suiBtQuery->click();
            EXPECT_EQ(messages.titles(), QStringList()) << sample.toStdString();
            EXPECT_GT(rows.recordCount(), 0) << sample.toStdString();
            // The rows are checked for containing the sample, not for equalling it, because the
            // edits match a part of the value.
            for (int row = 0; row < rows.recordCount(); ++row)
                EXPECT_TRUE(text(rows, row, compared).contains(sample)) << sample.toStdString();
            // Clearing and querying again brings back the full rows, so the next control takes its
            // sample from them and filters do not pile up.
            edit->clear();
            window->suiBtQuery->click();
        }

        // Record numbers start at 0. The drill works on the current record, and the check below
        // reads row 0, so the two have to be the same row.
        rows.setRecNo(0);
        launcher.documents.clear();
        window->ViewDetail(d.viewFormType);
        const QString target = QString::fromLatin1(c.drillsTo ? c.drillsTo : "");
        // The rule, the view form type and the table's target have to agree: type 1 opens a query
        // window, type 2 asks for a document window, and type 0 has no drill.
        if (d.drill.rule == QueryDrill::Rule::Query) {
            EXPECT_EQ(d.viewFormType, 1);
            ASSERT_NE(launcher.queries.value(target).data(), nullptr);
            EXPECT_GT(launcher.queries.value(target)->dtsReport.recordCount(), 0);
            EXPECT_EQ(launcher.documents, QStringList());
        } else if (!target.isEmpty()) {
            EXPECT_EQ(d.viewFormType, 2);
            // The list is compared whole, so the drill has to ask for exactly one document,
            // carrying the order number of the first row.
            EXPECT_EQ(launcher.documents, QStringList{target + QLatin1Char('/') + text(rows, 0, QStringLiteral("OrderNo"))});
        } else {
            EXPECT_EQ(d.viewFormType, 0);
            EXPECT_EQ(d.drill.rule, QueryDrill::Rule::None);
            EXPECT_EQ(launcher.documents, QStringList());
        }
        // isVisibleTo tells whether the button would show if the window did, so the check holds
        // even while the window itself is hidden.
        EXPECT_EQ(window->tbB->isVisibleTo(window.get()), d.viewFormType == 1);
        EXPECT_EQ(window->tbC->isVisibleTo(window.get()), d.viewFormType == 2);

        // A caption that still contains Chinese after translation has no complete English phrase.
        for (const grid::ColumnSpec& shown : window->dbgReportModel->columns())
            EXPECT_FALSE(test::HasChinese(TranslatePhrase(shown.caption, LanguageEnglish))) << shown.caption.toStdString();
        EXPECT_FALSE(test::HasChinese(TranslatePhrase(d.caption, LanguageEnglish)));
        for (const reports::QueryPanelControl& control : d.panel)
            EXPECT_FALSE(test::HasChinese(TranslatePhrase(control.caption, LanguageEnglish))) << control.caption.toStdString();
    }
}

// The figures counted apart from the windows, over the demonstration set with a second order that
// is not finished: used material is what was taken less what came back, per goods and per
// department; an order's unfinished quantity is what it makes less what approved receipts took in;
// an order line's taken and used quantities are its approved issues less returns and its approved
// receipts' consumption. Unapproved documents count nowhere.
TEST_P(ProductionQueriesTest, FiguresAreThoseOfTheApprovedDocuments)
{
    const QString second = addUnfinishedOrder();
    // Starts with AND because it is appended to "WHERE 1=1". SUBSTR cuts the time off, so
    // "2026-11-30 17:00:00" is compared as "2026-11-30" and the last day counts in full. The two
    // placeholders take the first and last day, in that order.
    const QString period = QStringLiteral(" AND a.CheckFlag=1 AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?");
    const struct {
        const char* window;
        QString key; // the result's columns making the key, joined by "|"
        // Both statements select a key and a quantity, in that order, without grouping; figures()
        // turns the rows into one number per key. A key of several parts is joined with "|" in the
        // same order as in the key field above.
        QString takeSql;
        QString returnSql;
    } summaries[] = {
        {"TfrmQrySCTakeGoodsTotal", QStringLiteral("GoodsCode"),
         QStringLiteral("SELECT g.GoodsCode, b.Quantity FROM SCTakeMaterial a JOIN SCTakeMaterialDetail b ON b.OrderNo=a.OrderNo JOIN JBGoods g ON g.GoodsNo=b.GoodsNo WHERE 1=1") + period,
         QStringLiteral("SELECT g.GoodsCode, b.Quantity FROM SCReturnMaterial a JOIN SCReturnMaterialDetail b ON b.OrderNo=a.OrderNo JOIN JBGoods g ON g.GoodsNo=b.GoodsNo WHERE 1=1") + period},
        {"TfrmQrySCTakeDepGoodsTotal", QStringLiteral("DepartmentCode|GoodsCode"),
         QStringLiteral("SELECT d.DepartmentCode || '|' || g.GoodsCode, b.Quantity FROM SCTakeMaterial a JOIN SCTakeMaterialDetail b ON b.OrderNo=a.OrderNo "
                        "JOIN JBGoods g ON g.GoodsNo=b.GoodsNo JOIN JBDepartMent d ON d.DepartmentNo=a.DepartmentNo WHERE 1=1") + period,
         QStringLiteral("SELECT d.DepartmentCode || '|' || g.GoodsCode, b.Quantity FROM SCReturnMaterial a JOIN SCReturnMaterialDetail b ON b.OrderNo=a.OrderNo "
                        "JOIN JBGoods g ON g.GoodsNo=b.GoodsNo JOIN JBDepartMent d ON d.DepartmentNo=a.DepartmentNo WHERE 1=1") + period},
    };
    for (const auto& s : summaries) {
        SCOPED_TRACE(s.window);
        const QHash<QString, double> taken = figures(s.takeSql, {kFirst, kLast});
        const QHash<QString, double> back = figures(s.returnSql, {kFirst, kLast});
        auto window = november(s.window);
        data::DataSet& rows = window->dtsReport;
        QStringList keys;
        // Rebuilds the statement's key from the row's columns: department 006 with goods 0003
        // would give "006|0003".
        for (int row = 0; row < rows.recordCount(); ++row) {
            QStringList parts;
            for (const QString& part : s.key.split(QLatin1Char('|')))
                parts << text(rows, row, part);
            const QString key = parts.join(QLatin1Char('|'));
            keys << key;
            SCOPED_TRACE(key.toStdString());
            EXPECT_NEAR(number(rows, row, QStringLiteral("TakeQty")), taken.value(key), 1e-9);
            // value() gives 0 for a key that is not in the hash, so goods taken and not brought
            // back are expected to show a returned quantity of 0.
            EXPECT_NEAR(number(rows, row, QStringLiteral("ReturnQty")), back.value(key), 1e-9);
            EXPECT_NEAR(number(rows, row, QStringLiteral("UsedQty")), taken.value(key) - back.value(key), 1e-9);
        }
        // The window should have one row for each key that was taken or returned, so the two key
        // lists are joined and keys found in both are reduced to one. The window's own keys keep
        // their duplicates, which makes a repeated row fail too. Both lists are sorted because a
        // hash gives its keys in no fixed order.
        QStringList expected = taken.keys() + back.keys();
        expected.removeDuplicates();
        std::sort(expected.begin(), expected.end());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, expected);
    }
    // The wholesale group took 10 and brought 2 back; its unapproved issue of 1 counts nowhere.
    auto byDepartment = november("TfrmQrySCTakeDepGoodsTotal");
    // A part of the code is enough for the filter. One row is left because the group's documents
    // all carry the same material.
    byDepartment->findChild<QLineEdit*>(QStringLiteral("suiEdtDepartmentCode"))->setText(QStringLiteral("006"));
    byDepartment->suiBtQuery->click();
    ASSERT_EQ(byDepartment->dtsReport.recordCount(), 1);
    EXPECT_NEAR(number(byDepartment->dtsReport, 0, QStringLiteral("UsedQty")), 8, 1e-9);
    auto issues = open("TfrmQryTakeMaterialDetail");
    EXPECT_FALSE(column(issues->dtsReport, QStringLiteral("OrderNo")).contains(unapprovedIssue));

    // Orders: made less received, the receipts counted from their own table.
    const QHash<QString, double> received = figures(QStringLiteral("SELECT a.ManuOrderNo, a.Quantity FROM SCInStoreOrder a WHERE a.CheckFlag=1"));
    auto orders = open("TfrmQrySCManuDetail");
    data::DataSet& rows = orders->dtsReport;
    // The demonstration set's own order and the one added above.
    ASSERT_EQ(rows.recordCount(), 2);
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString orderNo = text(rows, row, QStringLiteral("OrderNo"));
        SCOPED_TRACE(orderNo.toStdString());
        const double made = demo->scalar(QStringLiteral("SELECT Quantity FROM SCManuOrder WHERE OrderNo=?"), {orderNo}).toDouble();
        EXPECT_NEAR(number(rows, row, QStringLiteral("JGQuantity")), made, 1e-9);
        EXPECT_NEAR(number(rows, row, QStringLiteral("InStoreQty")), received.value(orderNo), 1e-9);
        EXPECT_NEAR(number(rows, row, QStringLiteral("UnFinishQty")), made - received.value(orderNo), 1e-9);
    }
    // Of the 100 made, 60 were received. This fixed number backs up the loop above, whose expected
    // values are read from the tables.
    EXPECT_NEAR(number(rows, static_cast<int>(column(rows, QStringLiteral("OrderNo")).indexOf(second)), QStringLiteral("UnFinishQty")), 40, 1e-9);

    // Order lines: taken = approved issues − approved returns of the line; used = what approved
    // receipts consumed of it.
    const auto perLine = [&](const char* sql) { return figures(QString::fromLatin1(sql)); };
    // The key is the order number and the serial number of the order line, joined with "/". The
    // loop below builds the same key from the window's OrderNo and SerialNo.
    const QHash<QString, double> issued = perLine("SELECT b.RelatedOrderNo || '/' || b.OrderSerialNo, b.Quantity FROM SCTakeMaterial a "
                                                  "JOIN SCTakeMaterialDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1");
    const QHash<QString, double> returnedQty = perLine("SELECT b.RelatedOrderNo || '/' || b.OrderSerialNo, b.Quantity FROM SCReturnMaterial a "
                                                       "JOIN SCReturnMaterialDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1");
    // The receipt lines name their order in RelateOrderNo, while the issue and return lines use
    // RelatedOrderNo.
    const QHash<QString, double> consumed = perLine("SELECT b.RelateOrderNo || '/' || b.OrderSerialNo, b.Quantity FROM SCInStoreOrder a "
                                                    "JOIN SCInStoreOrderDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1");
    auto lines = open("TfrmQrySCManuDetail_TT");
    data::DataSet& orderLines = lines->dtsReport;
    ASSERT_GT(orderLines.recordCount(), 5);
    for (int row = 0; row < orderLines.recordCount(); ++row) {
        const QString key = text(orderLines, row, QStringLiteral("OrderNo")) + QLatin1Char('/') + text(orderLines, row, QStringLiteral("SerialNo"));
        SCOPED_TRACE(key.toStdString());
        // Lines without issues, returns or receipts are in none of the hashes, so 0 is expected
        // for them.
        EXPECT_NEAR(number(orderLines, row, QStringLiteral("TakeQuantity")), issued.value(key) - returnedQty.value(key), 1e-9);
        EXPECT_NEAR(number(orderLines, row, QStringLiteral("UsedQty")), consumed.value(key), 1e-9);
    }
}

// Over November a summary's totals equal those of the window that lists the same documents; each
// row drilled shows the detail of that row alone, summing to the row's figures. The receipt
// summary's Quantity is the products received, its detail's the materials consumed, so only their
// cost is compared.
TEST_P(ProductionQueriesTest, SummariesAgreeWithTheirDetails)
{
    addUnfinishedOrder();
    const struct {
        const char* summary;
        const char* detail;
        const char* columns; // "summary column=detail column" or one name for both
    } pairs[] = {
        {"TfrmQrySCMPTotal", "TfrmQrySCMPDetail", "Quantity,ManuQuantity"},
        {"TfrmQrySCInStoreGoodsTotal", "TfrmQrySCManuDetail", "JGQuantity,InStoreQty,UnFinishQty"},
        {"TfrmQrySCInStoreDepTotal", "TfrmQrySCManuDetail", "JGQuantity,InStoreQty,UnFinishQty"},
        {"TfrmQrySCInStoreTotal", "TfrmQrySCInStoreDetail", "CKAmount"},
        {"TfrmQryTakeMateriTotal", "TfrmQryTakeMaterialDetail", "Quantity,CKAmount"},
        {"TfrmQryTakeReMaterialTotal", "TfrmQryTakeReMaterialDetail", "Quantity,CKAmount"},
        {"TfrmQrySCTakeGoodsTotal", "TfrmQryTakeMaterialDetail", "TakeQty=Quantity"},
        {"TfrmQrySCTakeGoodsTotal", "TfrmQryTakeReMaterialDetail", "ReturnQty=Quantity"},
        {"TfrmQrySCTakeDepGoodsTotal", "TfrmQrySCTakeGoodsTotal", "TakeQty,ReturnQty,UsedQty"},
    };
    // Opens a window on November whatever its mode: the parameterised ones start with empty dates
    // and have to be given the period and run, while the others open on it by themselves.
    const auto opened = [&](const char* className) {
        auto window = open(className);
        if (window->declaration().mode == reports::QueryMode::Params) {
            window->dtBeginDate->setDate(day(kFirst));
            window->dtEndDate->setDate(day(kLast));
            window->suiBtQuery->click();
        }
        return window;
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.summary) + " " + pair.detail);
        auto summary = opened(pair.summary);
        auto detail = opened(pair.detail);
        ASSERT_GT(summary->dtsReport.recordCount(), 0);
        for (const QString& entry : QString::fromLatin1(pair.columns).split(QLatin1Char(','))) {
            // "TakeQty=Quantity" compares the summary's TakeQty with the detail's Quantity, while
            // "CKAmount" has no "=" and stands for both sides.
            const QString mine = entry.section(QLatin1Char('='), 0, 0);
            const QString theirs = entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1) : mine;
            EXPECT_EQ(total(summary->dtsReport, mine), total(detail->dtsReport, theirs)) << mine.toStdString();
        }
        const QueryDeclaration& d = summary->declaration();
        // Pairs whose summary does not drill to this detail end with the comparison of totals. The
        // rule is tested first, since front() needs a list of targets that is not empty.
        if (d.drill.rule != QueryDrill::Rule::Query || d.drill.targets.front().className != QLatin1String(pair.detail))
            continue;
        data::DataSet& rows = summary->dtsReport;
        for (int row = 0; row < rows.recordCount(); ++row) {
            // The button drills from the current record, so the row is selected before the click.
            // The launcher replaces the detail window each time, and the pointer fetched below is
            // good until the next click.
            rows.setRecNo(row);
            summary->tbB->click();
            TfrmDeclaredQuery* drilled = launcher.query(pair.detail);
            ASSERT_NE(drilled, nullptr);
            data::DataSet& lines = drilled->dtsReport;
            ASSERT_GT(lines.recordCount(), 0);
            // removeDuplicates returns how many entries it removed. If 4 lines share one value it
            // removes 3, so a result of one less than the count means that a single value is left.
            for (const reports::QueryDrillKey& key : d.drill.keys)
                EXPECT_EQ(column(lines, key.column.section(QLatin1Char('.'), -1)).removeDuplicates(), lines.recordCount() - 1)
                    << "only the row's " << key.column.toStdString();
            // The entry is used as the column name on both sides without splitting at "=". That
            // works because the pairs that get this far name one column for both; a new drilling
            // pair written with "=" would need the split here as well.
            for (const QString& entry : QString::fromLatin1(pair.columns).split(QLatin1Char(',')))
                EXPECT_EQ(total(lines, entry), Currency::fromVariant(rows.valueAt(row, rows.fieldIndex(entry)))) << row << " " << entry.toStdString();
        }
    }
    EXPECT_EQ(messages.titles(), QStringList());
}

// The department summary splits a goods made by two departments; each row's drill shows that
// department's orders, not the other's of the same goods.
TEST_P(ProductionQueriesTest, TheDepartmentSummaryDrillsToItsDepartmentsOrders)
{
    // The second order belongs to the wholesale group, which gives the same goods a second
    // department row.
    addUnfinishedOrder();
    auto summary = open("TfrmQrySCInStoreDepTotal");
    data::DataSet& rows = summary->dtsReport;
    ASSERT_EQ(rows.recordCount(), 2);
    // One duplicate removed from two rows means that both rows show the same goods.
    EXPECT_EQ(column(rows, QStringLiteral("GoodsCode")).removeDuplicates(), 1);
    for (int row = 0; row < 2; ++row) {
        rows.setRecNo(row);
        summary->tbB->click();
        TfrmDeclaredQuery* orders = launcher.query("TfrmQrySCManuDetail");
        ASSERT_NE(orders, nullptr);
        // Comparing with a list of one name checks two things: the department has a single order
        // here, and the other department's order is absent.
        EXPECT_EQ(column(orders->dtsReport, QStringLiteral("DepartmentName")), QStringList{text(rows, row, QStringLiteral("DepartmentName"))});
        EXPECT_EQ(orders->findChild<QLineEdit*>(QStringLiteral("suiEdtDepartmentName"))->text(), text(rows, row, QStringLiteral("DepartmentName")));
        // Both the department and the goods are handed over as filters in the drilled window's
        // edits, where the user can see them.
        EXPECT_EQ(orders->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->text(), text(rows, row, QStringLiteral("GoodsCode")));
    }
}

// The order lines drilled from the order summary show the summary's period in their date edits, so
// that F5 there runs that period: an order of the summary outside the lines' own month stays.
TEST_P(ProductionQueriesTest, F5OnTheOrderLinesKeepsTheSummarysPeriod)
{
    const QString order = addUnfinishedOrder();
    // The order is made in November and its date is then moved directly in the table, which puts
    // it outside the period the windows open with.
    demo->execute(QStringLiteral("UPDATE SCManuOrder SET OrderDate='2026-12-05 09:00:00' WHERE OrderNo=?"), {order});
    auto orders = open("TfrmQrySCManuDetail");
    // The end date is widened to take in December, so the order is in the summary and the drill
    // has a period that differs from the default.
    orders->dtEndDate->setDate(QDate(2026, 12, 31));
    orders->suiBtQuery->click();
    const int row = static_cast<int>(column(orders->dtsReport, QStringLiteral("OrderNo")).indexOf(order));
    // indexOf gives −1 when the order is not in the rows, and that must not be used as a record
    // number.
    ASSERT_GE(row, 0);
    orders->dtsReport.setRecNo(row);
    orders->tbB->click();
    TfrmDeclaredQuery* lines = launcher.query("TfrmQrySCManuDetail_TT");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->dtBeginDate->date(), QDate(2026, 11, 1));
    EXPECT_EQ(lines->dtEndDate->date(), QDate(2026, 12, 31));
    ASSERT_TRUE(column(lines->dtsReport, QStringLiteral("OrderNo")).contains(order));

    // A widget gets the keyboard focus only in an active window, so the test waits for activation
    // before it sets the focus and presses F5.
    lines->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(lines));
    lines->dtBeginDate->setFocus();
    QTest::keyClick(lines->dtBeginDate, Qt::Key_F5);
    const QStringList shown = column(lines->dtsReport, QStringLiteral("OrderNo"));
    EXPECT_TRUE(shown.contains(order)) << "the December order stays";
    // The order shows once for each of its material lines, so the new run neither loses nor
    // doubles a line.
    EXPECT_EQ(shown.count(order), demo->scalar(QStringLiteral("SELECT COUNT(*) FROM SCManuOrderDetail WHERE OrderNo=?"), {order}).toInt());
    EXPECT_TRUE(lines->lblExplain->text().contains(QStringLiteral("2026-12-31"))) << lines->lblExplain->text().toStdString();
}

// Goods receipt summary → order summary → order lines: the order summary takes the period and the
// row's goods; the order lines take the period and the order-number edit, their rows following the
// summary's condition; each level owns the next, so that closing the top closes the rest, and a
// second drill replaces the windows below.
TEST_P(ProductionQueriesTest, TheReceiptChainOwnsEachLevel)
{
    addUnfinishedOrder();
    auto top = open("TfrmQrySCInStoreGoodsTotal");
    // Mid-October differs from the November default, so finding this date further down the chain
    // proves that it was handed on.
    top->dtBeginDate->setDate(day(QStringLiteral("2026-10-15")));
    top->suiBtQuery->click();
    ASSERT_EQ(top->dtsReport.recordCount(), 1);
    const QString goods = text(top->dtsReport, 0, QStringLiteral("GoodsCode"));
    top->tbB->click();
    // Held as QPointers, these windows can be tested for deletion later on; a plain pointer would
    // not show it.
    QPointer<TfrmDeclaredQuery> orders = launcher.query("TfrmQrySCManuDetail");
    ASSERT_NE(orders.data(), nullptr);
    EXPECT_EQ(orders->parent(), top.get());
    EXPECT_EQ(orders->dtBeginDate->text(), QStringLiteral("2026-10-15"));
    EXPECT_EQ(orders->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->text(), goods);
    EXPECT_EQ(orders->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsName"))->text(), text(top->dtsReport, 0, QStringLiteral("GoodsName")));
    ASSERT_EQ(orders->dtsReport.recordCount(), 2);
    // A list of two equal entries: both orders are shown, and both make the goods of the row.
    EXPECT_EQ(column(orders->dtsReport, QStringLiteral("GoodsCode")), QStringList(2, goods));

    // The text is typed but the query is not run, so the rows stay as they are. The drill is still
    // expected to carry the edit's text to the next window.
    orders->findChild<QLineEdit*>(QStringLiteral("suiEdtOrderNo"))->setText(QStringLiteral("SD"));
    orders->dtsReport.setRecNo(1);
    const QString orderNo = text(orders->dtsReport, 1, QStringLiteral("OrderNo"));
    orders->tbB->click();
    QPointer<TfrmDeclaredQuery> lines = launcher.query("TfrmQrySCManuDetail_TT");
    ASSERT_NE(lines.data(), nullptr);
    EXPECT_EQ(lines->parent(), orders.data());
    EXPECT_EQ(lines->findChild<QLineEdit*>(QStringLiteral("suiEdtOrderNo"))->text(), QStringLiteral("SD"));
    EXPECT_EQ(lines->dtBeginDate->text(), QStringLiteral("2026-10-15")) << "the summary's period";
    EXPECT_EQ(lines->dtEndDate->text(), kLast);
    const int expected = demo->scalar(QStringLiteral("SELECT COUNT(*) FROM SCManuOrderDetail WHERE OrderNo=?"), {orderNo}).toInt();
    ASSERT_GT(expected, 0);
    // The list holds the drilled order's number once per material line, so the lines of the other
    // order must be absent.
    EXPECT_EQ(column(lines->dtsReport, QStringLiteral("OrderNo")), QStringList(expected, orderNo));
    EXPECT_TRUE(lines->strQuerystr.contains(QStringLiteral("2026-10-15"))) << "the summary's condition";

    // A second drill from the top replaces the order summary and the lines it owned.
    top->tbB->click();
    QCoreApplication::processEvents();
    // The launcher deletes the old order summary before opening its replacement, and the lines
    // window goes with it as its child.
    EXPECT_TRUE(orders.isNull());
    EXPECT_TRUE(lines.isNull());
    // The old pointer is null by now, so the replacement window is fetched from the launcher.
    orders = launcher.query("TfrmQrySCManuDetail");
    ASSERT_NE(orders.data(), nullptr);
    orders->tbB->click();
    lines = launcher.query("TfrmQrySCManuDetail_TT");
    ASSERT_NE(lines.data(), nullptr);
    // Deleting the top window takes the order summary with it, and that in turn takes the lines.
    top.reset();
    EXPECT_TRUE(orders.isNull());
    EXPECT_TRUE(lines.isNull());
}

// The parameterised summaries stop at a date edit without a day, naming it, and keep their rows;
// they bind the edits trimmed, an empty edit as the empty text.
TEST_P(ProductionQueriesTest, TheParameterisedSummariesCheckDatesAndTrimTheirEdits)
{
    const struct {
        const char* window;
        // Tells which date edit is cleared: the start if true, the end if false.
        bool start;
        const char* message;
    } dates[] = {
        {"TfrmQrySCTakeGoodsTotal", true, "请选择【开始日期】"},
        {"TfrmQrySCTakeGoodsTotal", false, "请选择【结束日期】"},
        {"TfrmQrySCTakeDepGoodsTotal", true, "请选择【开始日期】"},
        {"TfrmQrySCTakeDepGoodsTotal", false, "请选择【结束日期】"},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(std::string(c.window) + (c.start ? " start" : " end"));
        auto window = november(c.window);
        const int shown = window->dtsReport.recordCount();
        ASSERT_GT(shown, 0);
        // No goods match this text, so a query that ran despite the missing date would leave no
        // rows. An unchanged count shows that it stopped first.
        window->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->setText(QStringLiteral("no such goods"));
        (c.start ? window->dtBeginDate : window->dtEndDate)->clear();
        const int before = messages.count();
        window->suiBtQuery->click();
        ASSERT_EQ(messages.count(), before + 1);
        EXPECT_EQ(messages.last().title, u(c.message));
        EXPECT_EQ(window->dtsReport.recordCount(), shown);
    }

    // Taken after the date cases, which raise messages of their own, so the last check covers this
    // part alone.
    const int messagesBefore = messages.count();
    auto window = november("TfrmQrySCTakeDepGoodsTotal");
    const struct {
        const char* edit;
        const char* typed;
        const char* parameter;
        // The value expected after trimming: "  004 " is bound as "004", and an empty edit as the
        // empty text.
        const char* bound;
    } edits[] = {
        {"suiEdtDepartmentCode", "  004 ", "DepartmentCode", "004"},
        {"suiEdtDepartmentName", "", "DepartmentName", ""},
        {"suiEdtGoodsCode", " 0003", "GoodsCode", "0003"},
        {"suiEdtGoodsName", "", "GoodsName", ""},
    };
    for (const auto& e : edits)
        window->findChild<QLineEdit*>(QString::fromLatin1(e.edit))->setText(QString::fromLatin1(e.typed));
    // The values are read before the button is clicked, so this checks what would be bound, apart
    // from the rows it leads to.
    const QHash<QString, QVariant> values = window->ParameterValues();
    for (const auto& e : edits) {
        SCOPED_TRACE(e.parameter);
        const QVariant bound = values.value(QString::fromLatin1(e.parameter));
        // A name missing from the hash gives a null variant, whose text is empty as well. Without
        // this check a missing parameter would pass for an empty edit.
        EXPECT_FALSE(bound.isNull());
        EXPECT_EQ(bound.toString(), QString::fromLatin1(e.bound));
    }
    window->suiBtQuery->click();
    data::DataSet& rows = window->dtsReport;
    ASSERT_GT(rows.recordCount(), 0);
    for (int row = 0; row < rows.recordCount(); ++row) {
        EXPECT_EQ(text(rows, row, QStringLiteral("DepartmentCode")), QStringLiteral("004"));
        EXPECT_TRUE(text(rows, row, QStringLiteral("GoodsCode")).contains(QStringLiteral("0003")));
    }
    EXPECT_FALSE(window->lblExplain->text().isEmpty()) << "the panel explains the query";
    EXPECT_EQ(messages.count(), messagesBefore);
}

// A red reversal counts: the red copy of a return (dated the day it is made) shows beside it and
// takes its quantity back out of the material summary.
TEST_P(ProductionQueriesTest, ARedCopyCancelsItsReturn)
{
    addUnfinishedOrder();
    // The red copy bears the date of the day the test runs, which may be well past November, so
    // the period has to reach far enough to include it.
    const QString later = QStringLiteral("2999-12-31");
    // This window stays open and is not queried again, so its rows still hold the old figures when
    // they are compared with the new ones below.
    auto before = november("TfrmQrySCTakeGoodsTotal", later);
    const double returnedBefore = number(before->dtsReport, 0, QStringLiteral("ReturnQty"));
    // The later checks read row 0, so this makes sure that it is the row of the goods returned.
    ASSERT_EQ(text(before->dtsReport, 0, QStringLiteral("GoodsCode")), demo->scalar(QStringLiteral("SELECT g.GoodsCode FROM SCReturnMaterialDetail b "
                                                                                                    "JOIN JBGoods g ON g.GoodsNo=b.GoodsNo WHERE b.OrderNo=?"),
                                                                                     {returned}).toString());
    const double returnsSummedBefore = november("TfrmQryTakeReMaterialTotal", later)->dtsReport.sum(QStringLiteral("Quantity"));
    const documents::StepResult red = service(stock::production::MaterialDocumentKindOf(stock::production::MaterialKind::Return)).Red(returned);
    ASSERT_TRUE(red.done) << red.refusal.toStdString() << red.errorText.toStdString();
    auto after = november("TfrmQrySCTakeGoodsTotal", later);
    // The red copy enters the return of 2 as −2. The returned quantity falls by 2, and the used
    // quantity, taken less returned, rises by 2.
    EXPECT_NEAR(number(after->dtsReport, 0, QStringLiteral("ReturnQty")), returnedBefore - 2, 1e-9);
    EXPECT_NEAR(number(after->dtsReport, 0, QStringLiteral("UsedQty")), number(before->dtsReport, 0, QStringLiteral("UsedQty")) + 2, 1e-9);
    auto returns = november("TfrmQryTakeReMaterialTotal", later);
    EXPECT_EQ(returns->dtsReport.recordCount(), 3) << "the demonstration set's return, this one and its red copy";
    // The list keeps the return and its red copy as separate rows, and their quantities cancel in
    // the sum.
    EXPECT_NEAR(returns->dtsReport.sum(QStringLiteral("Quantity")), returnsSummedBefore - 2, 1e-9);
}

// Without the cost-price right the cost columns show "******" in every row.
TEST_P(ProductionQueriesTest, CostColumnsAreMaskedWithoutTheCostRight)
{
    // The user is changed before the windows are opened, so they open under an account without the
    // cost right.
    form.SessionUser = {QStringLiteral("998"), QStringLiteral("nobody"), u("店员"), true};
    int masked = 0;
    for (const WindowCase& c : kWindows) {
        const QueryDeclaration* d = reports::FindQueryDeclaration(QString::fromLatin1(c.className));
        if (d->maskedFields.isEmpty())
            continue;
        SCOPED_TRACE(c.className);
        auto window = open(c.className);
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        // The displayed text is checked, since the mask concerns what the grid shows.
        for (const QString& field : d->maskedFields)
            for (int row = 0; row < rows.recordCount(); ++row)
                EXPECT_EQ(rows.displayTextAt(row, rows.fieldIndex(field)), QStringLiteral("******")) << field.toStdString();
        ++masked;
    }
    // Windows without masked fields are skipped, so the count guards against a loop that checked
    // too few. It has to be adjusted when a declaration gains its first masked field or loses its
    // last.
    EXPECT_EQ(masked, 7);
}

// TEST_P bodies run only once the suite is instantiated; this supplies the parameters the tests
// above are repeated for.
LUMORA_INSTANTIATE_BACKENDS(ProductionQueriesTest);

} // namespace production_queries
