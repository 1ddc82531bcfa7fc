/*
 * Drives query windows built from hand-made declarations instead of the application's own, so that
 * binding, after-open steps and drilling can each be checked against a small known table. The
 * fixture fills LedgerRows, stores two statements that read it, and hands the windows one form
 * context whose launcher records what a drill asks for. A test takes a declaration, changes a copy
 * where needed, opens the window, works its edits and buttons, and compares the rows, the scripted
 * messages and the launcher's record. The clock is fixed before a window is shown, because the
 * opening period comes from it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/ui/ScriptedMessageService.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/Utf8.h"

using namespace lumora;
using reports::QueryDeclaration;
using reports::QueryDrill;
using reports::QueryParameter;

namespace {

using test::u;

// Records the windows asked for; a query target is a declared window of the test, owned by the
// window that asked.
class RecordingLauncher : public windows::WindowLauncher {
public:
    // One entry per openOwned call, as class name, slash and order number, for example
    // "TfrmXSPay/SK001".
    QStringList opened;
    // Not owned. While it is null, openOwned records the request and returns no window, which is
    // enough for the document drills.
    const QueryDeclaration* queryTarget = nullptr;
    // Not owned; the fixture points it at its own context, so a drilled window shares the
    // connection, user and launcher of the window that asked.
    const forms::FormContext* context = nullptr;
    QPointer<reports::TfrmDeclaredQuery> target; // freed with its owner

    // Leaves no trace in opened, so a drill that came this way would show up in the tests as
    // nothing opened.
    QWidget* openWindow(const QString&, const windows::WindowRequest&) override { return nullptr; }
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner) override
    {
        // Recorded before the target is looked at, so a request that gets no window is still seen.
        opened << className + QLatin1Char('/') + request.orderNo;
        if (!queryTarget || className != queryTarget->className)
            return nullptr;
        // A second drill replaces the first target. If the owner has already destroyed it, the
        // QPointer is null and the delete does nothing.
        delete target.data();
        target = new reports::TfrmDeclaredQuery(*context, *queryTarget, owner);
        target->setWindowFlag(Qt::Window);
        // Closing must not free the window: its owner or the next delete does that.
        target->setAttribute(Qt::WA_DeleteOnClose, false);
        target->show();
        return target;
    }
    QWidget* findOpenWindow(const QString&) const override { return nullptr; }
};

// A client ledger of its own: rows out of order, two clients, an opening row, a movement first.
class DeclaredQueryWindowTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // GoogleTest goes on in this method after the base set-up has skipped or failed, so it has
        // to leave by itself before it uses the connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE LedgerRows (OrderNO VARCHAR(20), Type VARCHAR(20), ClientNo VARCHAR(10), ClientCode VARCHAR(10), "
                                      "OrderDate VARCHAR(19), HKAmount DOUBLE PRECISION, SKAmount DOUBLE PRECISION, "
                                      "EndAmount DOUBLE PRECISION, GoodsNo VARCHAR(10))"));
        // The EndAmount figures 999 and 99 differ from anything the movements add up to, so a
        // balance that was kept can be told from one that was calculated. The opening row has
        // neither a number nor goods, and PD001 is the one row outside November.
        const QVariantList rows[] = {
            {"XS001", "销售出货", "C1", "K1", "2026-11-01 09:00:00", 50.0, 0.0, 999.0, "G1"},
            {"", "期初应收", "C1", "K1", "2026-11-02 00:00:00", 0.0, 0.0, 100.0, QVariant()},
            {"SK001", "销售收款", "C1", "K1", "2026-11-03 10:00:00", 0.0, 20.5, 0.0, "G1"},
            {"XS002", "销售出货", "C1", "K1", "2026-11-04 10:00:00", 10.0, 0.0, 0.0, "G1"},
            {"XS000", "销售出货", "C0", "K0", "2026-11-05 10:00:00", 3.0, 0.0, 99.0, "G1"},
            {"PD001", "盘盈入库", "C2", "K2", "2026-10-20 10:00:00", 1.0, 0.0, 0.0, "G1"},
        };
        // The insert names no columns, so the nine values of a row must stay in the order of the
        // CREATE TABLE above.
        for (const QVariantList& row : rows)
            conn().execute(QStringLiteral("INSERT INTO LedgerRows VALUES (?,?,?,?,?,?,?,?,?)"), row);
        // The %s is the place of the window's condition. The descending order is deliberately not
        // the one the balance needs, and the row numbers of the drill cases count on it.
        addStatement("SQLQryLedgerWhere", "SELECT * FROM LedgerRows WHERE %s ORDER BY OrderNO DESC");
        // An empty ClientCode or a null MinAmount switches its own condition off. Shown and Brand
        // are selected just to make bound values visible in the rows. The ':ClientCode' in quotes
        // is plain text, not a parameter: binding has to leave it alone, and as no row has that
        // number it filters nothing.
        addStatement("SQLQryLedgerParams",
                     "SELECT OrderNO, Type, ClientNo, ClientCode, OrderDate, HKAmount, SKAmount, EndAmount, GoodsNo, "
                     "CAST(:Show AS VARCHAR(1)) AS Shown, CAST(:Brand AS VARCHAR(10)) AS Brand FROM LedgerRows "
                     "WHERE SUBSTR(OrderDate,1,10)>=:BeginDate AND SUBSTR(OrderDate,1,10)<=:EndDate "
                     "AND (:ClientCode='' OR ClientCode=:ClientCode) "
                     "AND (CAST(:MinAmount AS DOUBLE PRECISION) IS NULL OR HKAmount>=CAST(:MinAmount AS DOUBLE PRECISION)) "
                     "AND OrderNO<>':ClientCode' ORDER BY OrderNO");
        context.connection = &conn();
        context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), u("系统管理员"), true};
        context.services = &services;
        context.launcher = &launcher;
        // The launcher and the context point at each other: windows reach the launcher through the
        // context, and the launcher builds its targets with the same context.
        launcher.context = &context;
    }
    void TearDown() override
    {
        // A target still alive goes before the base tear-down, while the database it reads is
        // still there.
        delete launcher.target.data();
        test::BackendTest::TearDown();
    }

    // Stores a statement under its number together with its column list. The SQL travels as a
    // bound value, so its own quotes and colon names arrive unchanged; it is read as Latin-1, so
    // it must hold no Chinese text.
    void addStatement(const char* dataNo, const char* sql)
    {
        conn().execute(QStringLiteral("INSERT INTO XTSqlData (DataNo, Name, DataType, DataSql) VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(dataNo), QString::fromLatin1(dataNo), u("报表"), QString::fromLatin1(sql)});
        int serial = 0;
        // GoodsNo, Shown and Brand get no entry here, though the statements return them and the
        // tests read Shown by name. The serial numbers run from 1 to 8 in this order.
        for (const char* field : {"OrderNO", "Type", "ClientNo", "ClientCode", "OrderDate", "HKAmount", "SKAmount", "EndAmount"})
            conn().execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, CClientName, ClientWidth, "
                                          "ClientVisibleFlag) VALUES (?, ?, ?, ?, ?, 80, 1)"),
                           {QString::fromLatin1(dataNo), ++serial, QString::fromLatin1(field), QString::fromLatin1(field), QString::fromLatin1(field)});
    }

    // The declaration the other params tests start from. It is returned by value, so a test can
    // change its copy without touching another's.
    static QueryDeclaration paramsLedger()
    {
        QueryDeclaration d;
        d.className = QStringLiteral("TfrmQryLedger");
        d.formName = QStringLiteral("frmQryLedger");
        d.caption = u("应收款明细表");
        d.dataNo = QStringLiteral("SQLQryLedgerParams");
        d.dateField = QStringLiteral("OrderDate");
        d.period = reports::QueryPeriod::EditsExplained;
        d.mode = reports::QueryMode::Params;
        d.dateMessage = reports::QueryDateMessage::EachEnd;
        // The control names are the link to the parameters below and to the findChild calls of the
        // tests; renaming one here means renaming it there too.
        d.panel = {{QStringLiteral("suiEdtClientCode"), reports::QueryPanelControl::Kind::Edit, QStringLiteral("ClientCode"), u("客户编号"), 21, 0, {}},
                   {QStringLiteral("suiEdtMin"), reports::QueryPanelControl::Kind::Edit, QStringLiteral("HKAmount"), u("金额"), 15, 0, {}},
                   {QStringLiteral("suiCheckBox1"), reports::QueryPanelControl::Kind::Check, QString(), u("只显示本期发生过业务的商品"), 0, 0, {}}};
        // Each entry gives the statement's parameter, how its value is read, and the control it is
        // read from. Brand has no control and is bound empty. It must stay last, because
        // AnUndeclaredParameterIsNamed removes the last entry and expects the message to name
        // :Brand.
        d.parameters = {{QStringLiteral("BeginDate"), QueryParameter::Source::Date, QStringLiteral("dtBeginDate")},
                        {QStringLiteral("EndDate"), QueryParameter::Source::Date, QStringLiteral("dtEndDate")},
                        {QStringLiteral("ClientCode"), QueryParameter::Source::Trimmed, QStringLiteral("suiEdtClientCode")},
                        {QStringLiteral("MinAmount"), QueryParameter::Source::Number, QStringLiteral("suiEdtMin")},
                        {QStringLiteral("Show"), QueryParameter::Source::Checked, QStringLiteral("suiCheckBox1")},
                        {QStringLiteral("Brand"), QueryParameter::Source::Empty, QString()}};
        d.hiddenButtons = {QStringLiteral("suitbAdd")};
        d.sortByTitles = false;
        return d;
    }

    // The caller owns the window and must keep the declaration's context alive, which the fixture
    // does. The first query has already run when this returns, so rows or an error message can be
    // checked at once.
    std::unique_ptr<reports::TfrmDeclaredQuery> open(const QueryDeclaration& d)
    {
        auto window = std::make_unique<reports::TfrmDeclaredQuery>(context, d);
        // The unique_ptr frees the window; deletion on close as well would free it twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Set before show(), since the opening period is worked out from it: 15 November 2026
        // gives a begin date of 2026-11-01 whatever day the tests run.
        window->serverTime = [] { return QDateTime(QDate(2026, 11, 15), QTime(9, 0)); };
        window->show();
        return window;
    }

    // Returns the stored values as text in row order, so a null reads as an empty string and 79.5
    // as "79.5". Translated or masked display text does not appear here.
    static QStringList column(data::DataSet& rows, const char* field)
    {
        QStringList out;
        const int at = rows.fieldIndex(QString::fromLatin1(field));
        for (int row = 0; row < rows.recordCount(); ++row)
            out << rows.valueAt(row, at).toString();
        return out;
    }

    test::FakeServices services;
    RecordingLauncher launcher;
    // Declared after the services and the launcher it points to, so it is destroyed before them.
    forms::FormContext context;
    ui::ScriptedMessageService messages;
    // Declared after messages, which it refers to, so the scope ends before the scripted service
    // is destroyed.
    ScopedMessageService scoped{messages};
};

// A params-mode window opens at display bound with the panel's defaults (this month in the date
// edits, which its condition line names), binds each parameter from its source, explains the panel without filtering by it, and
// never uses a handed-over condition; refresh reopens with the values last bound.
TEST_P(DeclaredQueryWindowTest, AParamsWindowBindsItsPanel)
{
    auto window = open(paramsLedger());
    EXPECT_EQ(window->dtBeginDate->text(), QStringLiteral("2026-11-01"));
    // Five of the six rows: PD001 is dated 2026-10-20 and falls outside the month. The row without
    // a number sorts first.
    EXPECT_EQ(column(window->dtsReport, "OrderNO"), (QStringList{"", "SK001", "XS000", "XS001", "XS002"}));
    // An unchecked box is bound as "0" rather than left null.
    EXPECT_EQ(column(window->dtsReport, "Shown").value(0), QStringLiteral("0"));
    EXPECT_EQ(window->lblExplain->text(), u("【时间段：本月】"));
    EXPECT_FALSE(window->suitbAdd->isVisibleTo(window.get()));
    EXPECT_FALSE(window->dbgReportModel->isSortEnabled());

    // The blanks test the trimming: bound as typed, " K1 " would equal no ClientCode and the
    // result would be empty.
    window->findChild<QLineEdit*>(QStringLiteral("suiEdtClientCode"))->setText(QStringLiteral(" K1 "));
    // The limit is inclusive: of K1's rows XS001 with 50 and XS002 with exactly 10 stay, while the
    // opening row and SK001, both with 0, drop out.
    window->findChild<QLineEdit*>(QStringLiteral("suiEdtMin"))->setText(QStringLiteral("10"));
    window->findChild<QCheckBox*>(QStringLiteral("suiCheckBox1"))->setChecked(true);
    // A condition no row meets, so using it would empty the result at once. The click must also
    // discard it, which is checked below.
    window->strPendingQuery = QStringLiteral(" 1=2 ");
    window->suiBtQuery->click();
    EXPECT_EQ(column(window->dtsReport, "OrderNO"), (QStringList{"XS001", "XS002"}));
    EXPECT_EQ(column(window->dtsReport, "Shown").value(0), QStringLiteral("1"));
    EXPECT_TRUE(window->lblExplain->text().contains(u("客户编号")));
    EXPECT_TRUE(window->strPendingQuery.isEmpty());

    // Refresh keeps the values bound last, not the edits typed since.
    window->findChild<QLineEdit*>(QStringLiteral("suiEdtMin"))->clear();
    // The amount edit is empty by now, yet the refresh still runs with 10 and returns the same two
    // rows.
    window->bbtBB->click();
    EXPECT_EQ(column(window->dtsReport, "OrderNO"), (QStringList{"XS001", "XS002"}));
    // The query button reads the panel anew: the empty amount edit is bound as null, so K1's two
    // rows with 0 come back.
    window->suiBtQuery->click();
    EXPECT_EQ(column(window->dtsReport, "OrderNO"), (QStringList{"", "SK001", "XS001", "XS002"}));
    EXPECT_EQ(messages.titles(), QStringList());
}

// A date edit without a day, a date typed that its edit cannot read, or a number edit without a
// number stops the query with its message; the rows of the query before stay. An English screen
// names the edit as an English sentence does.
TEST_P(DeclaredQueryWindowTest, AnUnreadableEditStopsTheQuery)
{
    // The style chooses between a message for the missing end and one for both ends. It has no
    // effect on text that cannot be read, which is quoted back under either style.
    struct Case {
        reports::QueryDateMessage style;
        const char* edit;
        const char* text; // typed; a date edit with no text is cleared
        const char* message;
        const char* english;
    };
    // 2026-11-31 has the right form but names a day November does not have, whereas "soon" is no
    // date at all; both must end in the same message.
    const Case cases[] = {
        {reports::QueryDateMessage::EachEnd, "dtBeginDate", "", "请选择【开始日期】", "Please select [Start Date]"},
        {reports::QueryDateMessage::EachEnd, "dtEndDate", "", "请选择【结束日期】", "Please select [End Date]"},
        {reports::QueryDateMessage::BothEnds, "dtEndDate", "", "请选择开始日期和结束日期！", "Please choose the start date and the end date!"},
        {reports::QueryDateMessage::EachEnd, "dtEndDate", "2026-11-31", "日期格式不正确：2026-11-31", "The date is not valid: 2026-11-31"},
        {reports::QueryDateMessage::BothEnds, "dtBeginDate", "soon", "日期格式不正确：soon", "The date is not valid: soon"},
        {reports::QueryDateMessage::BothEnds, "suiEdtMin", "ten", "【金额】不是数字", "[Amount] is not a number"},
    };
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        // Covers both the opening of the window and the click, and puts the earlier language back
        // at the end of each round.
        ScopedSessionLanguage scopedLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            QueryDeclaration d = paramsLedger();
            d.dateMessage = c.style;
            auto window = open(d);
            // Taken before the edit is spoilt, as the figure to compare with after the refused
            // query.
            const QStringList before = column(window->dtsReport, "OrderNO");
            // The lookup by type also picks the branch: suiEdtMin is a QLineEdit, so no date edit
            // is found under its name and the text is set directly.
            if (auto* date = window->findChild<QDateEdit*>(QString::fromLatin1(c.edit))) {
                // With everything selected, the typed keys replace the old date instead of being
                // mixed into it. Keys are used because setDate could not carry an impossible day
                // or a word.
                date->selectAll();
                if (*c.text)
                    QTest::keyClicks(date, u(c.text));
                else
                    date->clear();
            } else {
                window->findChild<QLineEdit*>(QString::fromLatin1(c.edit))->setText(u(c.text));
            }
            // Drops whatever came before, so the count of one below belongs to this click alone.
            messages.clear();
            window->suiBtQuery->click();
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().title, language == LanguageEnglish ? u(c.english) : u(c.message));
            EXPECT_EQ(column(window->dtsReport, "OrderNO"), before);
        }
    }
}

// A statement naming a parameter the window does not declare is refused with its name.
TEST_P(DeclaredQueryWindowTest, AnUndeclaredParameterIsNamed)
{
    QueryDeclaration d = paramsLedger();
    // Takes out Brand, while the stored statement still asks for :Brand.
    d.parameters.removeLast();
    auto window = open(d);
    // The refusal comes during opening, without a click. The count is asserted because last() is
    // read next.
    ASSERT_EQ(messages.count(), 1) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.last().title, u("SQL语句存在语法错误"));
    EXPECT_TRUE(messages.last().detail.contains(QStringLiteral(":Brand"))) << messages.last().detail.toStdString();
    // The query is not run with the parameter left unbound: the data set stays closed.
    EXPECT_FALSE(window->dtsReport.isActive());
}

// After every open: the type translated on the rows with goods only, the rows in the fixed order,
// and the running balance per client restarted at each client and at the opening row, in both
// languages.
TEST_P(DeclaredQueryWindowTest, AfterOpenStepsTranslateSortAndRunTheBalance)
{
    // Names no date field and no period, so October's PD001 is among the rows expected below.
    QueryDeclaration d;
    d.className = QStringLiteral("TfrmQryLedgerWhere");
    d.formName = QStringLiteral("frmQryLedgerWhere");
    d.dataNo = QStringLiteral("SQLQryLedgerWhere");
    reports::QueryAfterOpenStep translate;
    translate.columns = QStringLiteral("Type");
    // Picks the rows whose GoodsNo is set. It does not behave as in SQL, where a comparison with
    // null is never true and no row would be translated.
    translate.condition = QStringLiteral("GoodsNo<>null");
    reports::QueryAfterOpenStep sort;
    sort.kind = reports::QueryAfterOpenStep::Kind::Sort;
    // The balance carries a figure from one row to the next, so it needs a client's rows together
    // and by date; in the statement's own order XS002 would come before the opening row it builds
    // on.
    sort.columns = QStringLiteral("ClientNo ASC,OrderDate ASC");
    reports::QueryAfterOpenStep balance;
    balance.kind = reports::QueryAfterOpenStep::Kind::Balance;
    // The column whose change starts a new client comes first, then the column that holds the
    // running balance.
    balance.columns = QStringLiteral("ClientNo,EndAmount");
    balance.openingType = u("期初应收");
    // Signs and fields of a movement. After the opening 100, SK001 gives 100 + 0 - 20.5 = 79.5 and
    // XS002 gives 79.5 + 10 - 0 = 89.5. XS000 leads the whole result, so its stored 99 becomes 0 +
    // 3 = 3, while PD001, first of its client but not of the result, keeps its stored 0 despite an
    // HKAmount of 1.
    balance.terms = {{1, QStringLiteral("HKAmount")}, {-1, QStringLiteral("SKAmount")}};
    d.afterOpen = {translate, sort, balance};
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        SCOPED_TRACE(language);
        ScopedSessionLanguage scopedLanguage(language);
        auto window = open(d);
        data::DataSet& rows = window->dtsReport;
        EXPECT_EQ(column(rows, "OrderNO"), (QStringList{"XS000", "XS001", "", "SK001", "XS002", "PD001"}));
        // A movement as the first row counts from 0; a new client and the opening row keep theirs.
        EXPECT_EQ(column(rows, "EndAmount"), (QStringList{"3", "999", "100", "79.5", "89.5", "0"}));
        // Shown in the screen's language; the stored value stays.
        const int typeAt = rows.fieldIndex(QStringLiteral("Type"));
        // Row 2 is the opening row, which has no goods, so its type stays Chinese on an English
        // screen too.
        EXPECT_EQ(rows.displayTextAt(2, typeAt), u("期初应收"));
        EXPECT_EQ(rows.valueAt(1, typeAt).toString(), u("销售出货"));
        EXPECT_EQ(rows.displayTextAt(1, typeAt), language == LanguageEnglish ? QStringLiteral("Sales Delivery") : u("销售出货"));
        // The steps walk through the rows but must leave the first one current.
        EXPECT_EQ(rows.recNo(), 0);
        // Refresh runs the steps again on the rows as stored.
        window->bbtBB->click();
        EXPECT_EQ(column(rows, "EndAmount"), (QStringList{"3", "999", "100", "79.5", "89.5", "0"}));
    }
}

// The drill rules: a document by the number's marker, by the number's prefix, by the type table
// (names in either language, "PD" choosing the count), by the all-documents type name, and a query
// with keys, copied edits and row values.
TEST_P(DeclaredQueryWindowTest, EachDrillRuleOpensItsWindow)
{
    QueryDeclaration document;
    document.className = QStringLiteral("TfrmQryLedgerWhere");
    document.formName = QStringLiteral("frmQryLedgerWhere");
    document.dataNo = QStringLiteral("SQLQryLedgerWhere");
    document.drill.rule = QueryDrill::Rule::Document;
    // The entry with the empty marker takes the numbers no other entry matches: PD001 goes to
    // TfrmCKCheck, XS002 to TfrmCKAllCheck. An empty number opens nothing.
    document.drill.numberField = QStringLiteral("OrderNO");
    document.drill.targets = {{QStringLiteral("PD"), QStringLiteral("TfrmCKCheck")}, {QString(), QStringLiteral("TfrmCKAllCheck")}};
    QueryDeclaration prefix = document;
    prefix.drill.rule = QueryDrill::Rule::Prefix;
    // There is no entry with an empty prefix here, so PD001 finds no target and opens nothing.
    prefix.drill.targets = {{QStringLiteral("XS"), QStringLiteral("TfrmCKXSOrder")}, {QStringLiteral("SK"), QStringLiteral("TfrmXSPay")}};
    QueryDeclaration type = document;
    type.drill.rule = QueryDrill::Rule::Type;
    type.drill.targets.clear();
    // Each entry pairs type names with targets of its own, chosen by the number as above. SK001's
    // type is not listed, so its row opens nothing.
    type.drill.types = {{{u("销售出货")}, {{QString(), QStringLiteral("TfrmCKXSOrder")}}},
                        {{u("盘盈入库")}, {{QStringLiteral("PD"), QStringLiteral("TfrmCKCheck")}, {QString(), QStringLiteral("TfrmCKAllCheck")}}}};
    QueryDeclaration kind = document;
    // Needs no target list: the window follows from the row's type name. XS002's type is not such
    // a name until the update further down.
    kind.drill.rule = QueryDrill::Rule::Kind;
    kind.drill.targets.clear();
    struct Case {
        const QueryDeclaration* declaration;
        int row; // in the statement's order: XS002 XS001 XS000 SK001 PD001 ""
        const char* opened;
    };
    // An empty expectation means that the launcher was not asked at all.
    const Case cases[] = {
        {&document, 4, "TfrmCKCheck/PD001"},     {&document, 0, "TfrmCKAllCheck/XS002"}, {&document, 5, ""},
        {&prefix, 3, "TfrmXSPay/SK001"},         {&prefix, 4, ""},                       {&type, 1, "TfrmCKXSOrder/XS001"},
        {&type, 4, "TfrmCKCheck/PD001"},         {&type, 3, ""},                         {&kind, 0, ""},
    };
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage scopedLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 row %2 language %3").arg(c.declaration->drill.targets.size()).arg(c.row).arg(language).toStdString());
            QueryDeclaration d = *c.declaration;
            // Shows the types in English, so the type rule has to find its entry although the
            // screen no longer shows the name as declared.
            if (language == LanguageEnglish)
                d.afterOpen = {{reports::QueryAfterOpenStep::Kind::Translate, QStringLiteral("Type"), {}, {}, {}, true}};
            auto window = open(d);
            launcher.opened.clear();
            window->dtsReport.setRecNo(c.row);
            window->ViewDetail(0);
            // Joining the record also catches a drill that opens two windows, which would show as
            // two entries.
            EXPECT_EQ(launcher.opened.join(QLatin1Char(';')), u(c.opened));
        }
    }

    // The all-documents names open their window by the exact name.
    conn().execute(QStringLiteral("UPDATE LedgerRows SET Type=? WHERE OrderNO='XS002'"), {u("销售发货出库单")});
    // Opened after the update so that it reads the new type. Row 0 is still XS002, as the
    // statement sorts by number.
    auto byKind = open(kind);
    byKind->dtsReport.setRecNo(0);
    launcher.opened.clear();
    byKind->ViewDetail(0);
    EXPECT_EQ(launcher.opened, QStringList{QStringLiteral("TfrmCKXSOrder/XS002")});

    // A query drill: the target runs this window's condition and the row's key, with the copied
    // edits and the row's values in its edits (an empty field empties the edit).
    QueryDeclaration detail = paramsLedger();
    detail.className = QStringLiteral("TfrmQryLedgerDetail");
    // Where mode, because the handed-over condition has to take effect; a params window would
    // discard it.
    detail.mode = reports::QueryMode::Where;
    detail.dataNo = QStringLiteral("SQLQryLedgerWhere");
    // The statement now used holds no colon names, so there is nothing to bind.
    detail.parameters.clear();
    // Copied edits and row values are delivered by control name, so the detail needs an edit with
    // the same name as the summary's.
    detail.panel.append({QStringLiteral("suiEdtType"), reports::QueryPanelControl::Kind::Edit, QStringLiteral("Type"), u("类型"), 21, 0, {}});
    // The launcher and the window it builds refer to this local. It is declared before summary, so
    // it outlives that window and the target summary owns.
    launcher.queryTarget = &detail;
    QueryDeclaration total = document;
    total.panel = {{QStringLiteral("suiEdtType"), reports::QueryPanelControl::Kind::Edit, QStringLiteral("Type"), u("类型"), 21, 0, {}}};
    total.drill.rule = QueryDrill::Rule::Query;
    total.drill.targets = {{QString(), detail.className}};
    // The ClientNo of the row becomes a condition on the detail's ClientNo.
    total.drill.keys = {{QStringLiteral("ClientNo"), QStringLiteral("ClientNo")}};
    total.drill.copiedEdits = {QStringLiteral("suiEdtType")};
    total.drill.rowValues = {{QStringLiteral("suiEdtClientCode"), QStringLiteral("ClientCode")}, {QStringLiteral("suiEdtMin"), QString()}};
    auto summary = open(total);
    summary->findChild<QLineEdit*>(QStringLiteral("suiEdtType"))->setText(u("销售出货"));
    // Leaves XS001 and XS000, in that order: XS002 was given another type by the update above.
    summary->suiBtQuery->click();
    summary->dtsReport.setRecNo(1); // XS000 of C0, after XS001
    // The query drill is called with 1, the document drills above with 0.
    summary->ViewDetail(1);
    ASSERT_NE(launcher.target, nullptr);
    EXPECT_EQ(launcher.target->findChild<QLineEdit*>(QStringLiteral("suiEdtType"))->text(), u("销售出货"));
    EXPECT_EQ(launcher.target->findChild<QLineEdit*>(QStringLiteral("suiEdtClientCode"))->text(), QStringLiteral("K0"));
    // The type alone would also bring XS001 of C1; the key on C0 narrows it to this one row.
    EXPECT_EQ(column(launcher.target->dtsReport, "OrderNO"), QStringList{QStringLiteral("XS000")});
    EXPECT_EQ(messages.count(), 0);
}

// TEST_P bodies run just for the parameters instantiated here; the fixture opens its tables anew
// for each of them.
LUMORA_INSTANTIATE_BACKENDS(DeclaredQueryWindowTest);

} // namespace
