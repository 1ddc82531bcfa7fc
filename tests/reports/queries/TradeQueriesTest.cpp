/*
 * Drives the purchase and sales query windows over the demonstration database and checks what they
 * show, drill into, print and export. A test opens a window by its class name, fills its edits and
 * presses its buttons as a user would, then reads dtsReport, the rows behind the grid. What a
 * window sends outwards ends up in the fixture's members: messages, launcher for opened details
 * and documents, services for printing and the filter dialog. These keep their content between
 * steps, so a test that acts twice has to clear or recount them. Expectations come mostly from the
 * query's own declaration, so a changed declaration is checked against the real columns at once.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include "framework/export/GridExportSource.h"
#include "framework/keys/Keys.h"
#include "framework/metadata/TfrmFilterCondition.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/core/Currency.h"
#include "platform/report/ReportEngine.h"
#include "reports/base/OrderForms.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "tests/reports/queries/DemoQueryTest.h"
#include "tests/support/Pictures.h"
#include "tests/support/Utf8.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using reports::QueryDeclaration;
using reports::QueryDrill;
using reports::TfrmDeclaredQuery;

using test::u;

namespace {

// The purchase and sales document queries, and why a window may show no row of the demonstration
// set's November.
using WindowCase = test::QueryWindowCase;
// The second member is null when the window must show rows; a text there gives the reason for an
// empty result and switches the row check off. Every entry is null now, so each window has to show
// at least one row. The class names are lookup keys for open() and FindQueryDeclaration(), odd
// spellings included, and have to match the declarations letter by letter.
const WindowCase kWindows[] = {
    {"TfrmQryJHOrderDetail", nullptr},   {"TfrmQryJHOrderTotal", nullptr},     {"TfrmQryJHReturnOrderDetail", nullptr},
    {"TfrmQryJHReOederTatol", nullptr},  {"TfrmQryXSOrderDetail", nullptr},    {"TfrmQryXSOrderTatol", nullptr},
    {"TfrmQryXSReOrderDetail", nullptr}, {"TfrmQryXSReOrderTotal", nullptr},   {"TfrmQryJHExpenseDetail", nullptr},
    {"TfrmQryJHExpenseTotal", nullptr},  {"TfrmQryJHPayDetail", nullptr},      {"TfrmQryJHPayTotal", nullptr},
    {"TfrmQryXSExpenseDetail", nullptr}, {"TfrmQryXSExpenseTotal", nullptr},   {"TfrmQryXSReceiveDetail", nullptr},
    {"TfrmQryXSReceiveTotal", nullptr},  {"TfrmQryCKJHCheckDetail", nullptr},  {"TfrmQryCKJHCheckTotal", nullptr},
    {"TfrmQryCKXSCheckDetail", nullptr}, {"TfrmQryCKXSCheckTotal", nullptr},   {"TfrmQryAllOrderMsg", nullptr},
};

// Sum columns of a summary that mean another figure than the detail's column of the same name.
using OtherFigure = test::QueryOtherFigure;
// SummariesAgreeWithTheirDetails leaves these columns out of its comparison. It reads the
// summary's class name and the column; the text is the reason for the maintainer. A column listed
// here without need would hide a real difference between summary and detail.
const OtherFigure kOtherFigures[] = {
    {"TfrmQryJHPayTotal", "Amount", "a payment's Amount is the money paid, a line's what it settles with its adjustment"},
    {"TfrmQryXSReceiveTotal", "Amount", "a receipt's Amount is the money received, a line's what it settles with its adjustment"},
};

// A type of its own gives these tests their own suite name, under which the last statement of the
// file creates them for the database backends.
class TradeQueriesTest : public test::DemoQueryTest<> {};

// Each window opens on November with rows; its label, sums, masks, drill fields and translated
// columns are columns of its result; each panel control with a value of the rows runs, and a
// number of the rows finds its document.
TEST_P(TradeQueriesTest, EachWindowOpensAndEachControlRuns)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.className);
        auto window = open(c.className);
        // The assertions that stop the test also stop it for the windows that follow in the list,
        // while the EXPECT checks go on. A null window could not be read any further, hence the
        // hard stop here.
        ASSERT_NE(window, nullptr);
        const QueryDeclaration& d = window->declaration();
        data::DataSet& rows = window->dtsReport;
        ASSERT_TRUE(rows.isActive());
        EXPECT_EQ(messages.titles(), QStringList());
        if (!c.emptyBecause) {
            EXPECT_GT(rows.recordCount(), 0);
        }

        // Names from all parts of the declaration go into one list, which is compared with the
        // result's columns in a single call. A misspelt name in any of these parts is thereby
        // found without pressing the button that would use it.
        QStringList fields = d.sumFields + d.maskedFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field;
        // The number field is checked for all drill rules but Query, and the type field for the
        // Kind rule alone, where the row's kind decides which window opens.
        if (d.drill.rule != QueryDrill::Rule::Query)
            fields << d.drill.numberField;
        if (d.drill.rule == QueryDrill::Rule::Kind)
            fields << d.drill.typeField;
        // One step may name several columns, separated by commas: "A,B" adds the two names A and
        // B.
        for (const reports::QueryAfterOpenStep& step : d.afterOpen)
            fields << step.columns.split(QLatin1Char(','));
        expectColumns(rows, fields);

        // Read before the panel is touched, because each query below replaces the content of rows
        // and with it row 0. An empty result gives an empty number instead of a read of a row that
        // does not exist.
        const QString firstNumber = rows.isEmpty() ? QString() : rows.valueAt(0, rows.fieldIndex(QStringLiteral("OrderNo"))).toString();
        for (const reports::QueryPanelControl& control : d.panel) {
            SCOPED_TRACE(control.name.toStdString());
            if (control.kind == reports::QueryPanelControl::Kind::Types) {
                auto* list = window->findChild<QComboBox*>(control.name);
                ASSERT_NE(list, nullptr);
                // The item is looked up by its data, the stored Chinese name, and not by the text
                // shown, which depends on the session language.
                list->setCurrentIndex(list->findData(u("采购付款单")));
                window->suiBtQuery->click();
                EXPECT_EQ(messages.titles(), QStringList());
                EXPECT_GT(rows.recordCount(), 0);
                // removeDuplicates() returns how many entries it removed. With one kind in all
                // rows everything but the first goes: 5 rows of the same kind give 4, which is the
                // row count less one. A second kind among them would give 3.
                EXPECT_EQ(column(rows, QStringLiteral("OrderType")).removeDuplicates(), rows.recordCount() - 1);
                // Index -1 leaves no kind selected, so the queries of the controls that follow are
                // not narrowed to payments.
                list->setCurrentIndex(-1);
                continue;
            }
            auto* edit = window->findChild<QLineEdit*>(control.name);
            ASSERT_NE(edit, nullptr);
            // A control without a hint names no column to take a sample from; that it exists under
            // its declared name is all that is checked.
            if (control.hint.isEmpty())
                continue;
            // The row's value of the compared column, a number for a number edit.
            const QString name = control.hint.section(QLatin1Char('.'), -1);
            // The part of the hint after its last dot is the column, so "a.OrderNo" gives
            // "OrderNo". The sample comes from the rows of the query run before, as clearing an
            // edit does not query again. If the column is missing or no row is left, "X" is typed,
            // and the query only has to run without a message.
            const bool own = rows.findField(name) && !rows.isEmpty();
            const QString sample = own ? rows.valueAt(0, rows.fieldIndex(name)).toString() : QStringLiteral("X");
            edit->setText(sample);
            window->suiBtQuery->click();
            EXPECT_EQ(messages.titles(), QStringList()) << sample.toStdString();
            EXPECT_TRUE(rows.isActive());
            // The row that supplied the sample must be found by it again. For the "X" sample and
            // for an empty value no such promise holds, so the row count is not looked at.
            if (own && !sample.isEmpty()) {
                EXPECT_GT(rows.recordCount(), 0) << sample.toStdString();
            }
            if (name == QLatin1String("OrderNo")) {
                EXPECT_TRUE(column(rows, QStringLiteral("OrderNo")).contains(firstNumber));
            }
            // Emptied so that the next control's query compares that control alone; otherwise the
            // conditions would add up and could leave no row.
            edit->clear();
        }
        // The English captions of its columns.
        for (const grid::ColumnSpec& shown : window->dbgReportModel->columns())
            EXPECT_FALSE(test::HasChinese(TranslatePhrase(shown.caption, LanguageEnglish))) << shown.caption.toStdString();
    }
}

// A summary's sums over November equal its detail's over the same period, and its drill opens the
// detail on the row's document alone, with the edits handed over, the row's figures equal to the
// detail's sums.
TEST_P(TradeQueriesTest, SummariesAgreeWithTheirDetails)
{
    for (const WindowCase& c : kWindows) {
        // The declaration is read before any window is opened, so queries that do not drill into
        // another query are passed over at no cost.
        const QueryDeclaration* d = reports::FindQueryDeclaration(QString::fromLatin1(c.className));
        ASSERT_NE(d, nullptr);
        if (d->drill.rule != QueryDrill::Rule::Query)
            continue;
        SCOPED_TRACE(c.className);
        auto summary = open(c.className);
        const QString detailClass = d->drill.targets.front().className;
        auto detail = open(qPrintable(detailClass));
        // Both lists are read from their second entry on, so the first one takes no part in the
        // comparison of sums. The names are then matched without regard to case, since a
        // declaration may write a column in another case than the result does.
        const QStringList detailSums = detail->declaration().sumFields.mid(1);
        QStringList compared;
        for (const QString& field : d->sumFields.mid(1)) {
            const bool other = std::any_of(std::begin(kOtherFigures), std::end(kOtherFigures), [&](const OtherFigure& f) {
                return d->className == QLatin1String(f.summary) && field.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0;
            });
            if (other || !detailSums.contains(field, Qt::CaseInsensitive))
                continue;
            compared << field;
            // First level of the check: the total over all rows of the summary against the total
            // over all rows of the detail, both opened on the same period. The field is remembered
            // in compared for the second level, the single document.
            EXPECT_EQ(total(summary->dtsReport, field), total(detail->dtsReport, field)) << field.toStdString();
        }
        // Records count from zero, so the last one is the count less one. With more than one row,
        // a drill that took the first row instead of the current one would show another document
        // and fail below.
        summary->dtsReport.setRecNo(summary->dtsReport.recordCount() - 1);
        const QString number = summary->dtsReport.value(QStringLiteral("OrderNo")).toString();
        summary->ViewDetail(1);
        ASSERT_NE(launcher.query, nullptr);
        EXPECT_EQ(launcher.query->objectName(), windows::FormNameOfClass(detailClass));
        data::DataSet& drilled = launcher.query->dtsReport;
        EXPECT_GT(drilled.recordCount(), 0);
        // One distinct number among all drilled rows: 3 lines of one document lose 2 duplicates,
        // and 3 - 1 is 2. The next check tells that this number is the one of the summary's row;
        // value(0) gives an empty text for an empty list, so it fails there without reading past
        // the end.
        EXPECT_EQ(column(drilled, QStringLiteral("OrderNo")).removeDuplicates(), drilled.recordCount() - 1);
        EXPECT_EQ(column(drilled, QStringLiteral("OrderNo")).value(0), number);
        // Second level of the check: the lines of one document add up to the figures of its
        // summary row. The summary still stands on the row drilled from, so value() reads that
        // row.
        for (const QString& field : compared)
            EXPECT_EQ(total(drilled, field), Currency::fromVariant(summary->dtsReport.value(field))) << field.toStdString();
        // The begin date reached the detail together with the document's number, so the detail
        // window shows the period its rows were chosen from.
        EXPECT_EQ(launcher.query->dtBeginDate->text(), QStringLiteral("2026-11-01"));
        EXPECT_EQ(messages.titles(), QStringList());
    }
}

// The customer of a sales summary reaches the detail's customer edit, whatever its name there.
TEST_P(TradeQueriesTest, TheCustomerIsHandedToTheDetailsCustomerEdit)
{
    // The member from names the edit on the summary and to the edit on the detail. They differ in
    // some pairs: "suiEdtClient" has to arrive in "suiEditClient" for the expenses, so a drill
    // that copied only between edits of equal names would leave the detail's edit empty.
    const struct {
        const char* summary;
        const char* from;
        const char* to;
    } cases[] = {
        {"TfrmQryXSOrderTatol", "suiEdtClient", "suiEdtSupplier"},
        {"TfrmQryXSExpenseTotal", "suiEdtClient", "suiEditClient"},
        {"TfrmQryXSReOrderTotal", "suiEdtSupplier", "suiEdtSupplier"},
        {"TfrmQryCKXSCheckTotal", "suiEdtClient", "suiEdtClient"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        auto summary = open(c.summary);
        ASSERT_GT(summary->dtsReport.recordCount(), 0);
        const QString client = summary->dtsReport.value(QStringLiteral("ClientName")).toString();
        summary->findChild<QLineEdit*>(QString::fromLatin1(c.from))->setText(client);
        // The query has to run before the drill, so that the current row belongs to the client
        // typed into the edit.
        summary->suiBtQuery->click();
        summary->ViewDetail(1);
        ASSERT_NE(launcher.query, nullptr);
        EXPECT_EQ(launcher.query->findChild<QLineEdit*>(QString::fromLatin1(c.to))->text(), client);
        EXPECT_EQ(column(launcher.query->dtsReport, QStringLiteral("ClientName")).removeDuplicates(),
                  launcher.query->dtsReport.recordCount() - 1);
    }
}

// Without the cost-price right the cost columns of the sales deliveries show "******" in every row.
TEST_P(TradeQueriesTest, CostColumnsAreMaskedWithoutTheCostRight)
{
    // Allowed the window, not the cost prices.
    form.SessionUser = {QStringLiteral("998"), QStringLiteral("nobody"), u("店员"), true};
    // The session user was replaced above, before any window exists, so both windows are opened
    // and filled under the restricted user.
    for (const char* className : {"TfrmQryCKXSCheckDetail", "TfrmQryCKXSCheckTotal"}) {
        SCOPED_TRACE(className);
        auto window = open(className);
        data::DataSet& rows = window->dtsReport;
        // Without rows the loops below would run no check at all and the test would pass for
        // nothing. What they compare is the display text, which is what the grid shows, not the
        // value behind it.
        ASSERT_GT(rows.recordCount(), 0);
        for (const QString& field : window->declaration().maskedFields)
            for (int row = 0; row < rows.recordCount(); ++row)
                EXPECT_EQ(rows.displayTextAt(row, rows.fieldIndex(field)), QStringLiteral("******")) << field.toStdString();
    }
}

// A sum column declared in another case than its column ("SAleAmount" for "SaleAmount") is summed
// all the same: in the footer on screen, on the shipped template's paper and in the export, in
// either language.
TEST_P(TradeQueriesTest, ASumColumnIsTotalledWhateverTheCaseItIsDeclaredIn)
{
    const QueryDeclaration& d = *reports::FindQueryDeclaration(QStringLiteral("TfrmQryCKXSCheckDetail"));
    // Guards the premise: once the declaration used the column's own case, everything below would
    // still pass but prove nothing about differing cases.
    ASSERT_TRUE(d.sumFields.contains(QStringLiteral("SAleAmount"))) << "the case this test is about";
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        SCOPED_TRACE(language);
        // Set before the window opens and given back at the end of each pass, so the second
        // language does not start from the first one's screen.
        ScopedSessionLanguage screen(language);
        const QString name = TranslatePhrase(d.caption, language);
        QSqlQuery shipped =
            demo->exec(QStringLiteral("SELECT ReportNo, Report FROM XTReport WHERE ModuleNo=? AND ReportName=? AND IsDefault=1"),
                       {d.formName, name});
        ASSERT_TRUE(shipped.next());
        const QByteArray layout = shipped.value(1).toByteArray();
        // Offers the shipped template, with its own number and name, to the window's print menu.
        // The menu entry pressed further down is found by this same number.
        services.print.rows = {{d.formName, {shipped.value(0).toString(), name}, layout}};
        QStringList printed;
        // Runs the real report engine on what the window hands to the printer and collects the
        // texts of all pages. It is set anew in each pass because it refers to that pass's layout
        // and printed list.
        services.print.onPrint = [&](const report::ReportInput& input) {
            for (const report::PreparedPage& page : report::ReportEngine().prepare(*report::ReportTemplate::fromBytes(layout), input).pages)
                printed << page.texts();
        };

        auto window = open("TfrmQryCKXSCheckDetail");
        data::DataSet& rows = window->dtsReport;
        // With a single row the amount and the sum would be the same text, and finding it on paper
        // would not show that a total was printed. A total of zero would prove as little, hence
        // the second condition.
        ASSERT_GT(rows.recordCount(), 1);
        const Currency expected = total(rows, QStringLiteral("SaleAmount"));
        ASSERT_NE(expected, Currency());
        const grid::DataSetModel& model = *window->dbgReportModel;
        const int at = model.columnOfField(QStringLiteral("SaleAmount"));
        ASSERT_GE(at, 0);
        const QString footer = model.footerText(at);
        // The footer carries thousands separators and two decimals, so 1234.5 reads "1,234.50".
        // The same text is searched on the printed pages afterwards.
        EXPECT_EQ(footer, data::formatValue(data::FieldType::Double, expected.toDouble(), QStringLiteral("#,##0.00")));

        // The menu's actions are named "Pm" followed by the report number, so report 12 would be
        // "Pm12".
        window->PrintMenuClick(window->suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm") + shipped.value(0).toString()));
        // The counter runs on over both languages: one print after the Chinese pass, two after the
        // English one.
        ASSERT_EQ(services.print.prints, language == LanguageChinese ? 1 : 2);
        EXPECT_TRUE(printed.contains(footer)) << footer.toStdString() << " in " << printed.join(QLatin1Char('|')).toStdString();

        const gridexport::GridExportSource exported(model);
        // Needed because the loop checks only the column it finds; an export without that column
        // would otherwise pass. The footer is compared as a Currency value, since the export
        // carries a value and not the formatted text.
        bool found = false;
        for (int column = 0; column < exported.columnCount(); ++column) {
            if (exported.column(column).fieldName.compare(QLatin1String("SaleAmount"), Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            EXPECT_EQ(Currency::fromVariant(exported.column(column).footerValue), expected);
        }
        EXPECT_TRUE(found);
    }
}

// On an English screen the document-type list shows the names translated and the query still
// compares the stored names; numbers that begin with the organisation code ("XS" here, the
// sales-delivery prefix) open the window of their row's kind.
TEST_P(TradeQueriesTest, AllDocumentsCompareTheStoredKindAndOpenByKind)
{
    // A copy of the form's options, changed so that new numbers begin with "XS". A drill that
    // judged by the first letters of the number would take each of these documents for a sales
    // delivery and open the wrong window.
    TAccountOptions options = form.AccountOptions;
    options.GetBillType = 1;
    options.OrgDptNo = QStringLiteral("XS");
    options.OrderNoLength = 4;
    // An inOutType of 0 means the table is filled without an InOutTypeNo; the warehouse entry
    // needs 2 to count as a purchase return. The kind is the stored Chinese name, the window the
    // class that has to open for it.
    const struct {
        const char* table;
        int inOutType;
        const char* kind;
        const char* window;
    } cases[] = {
        {"CKMove", 0, "调拨单", "TfrmCKMove"},
        {"CKJHCheck", 2, "采购退货出库单", "TfrmCKJHOrder"},
        {"JHPay", 0, "采购付款单", "TfrmJHPay"},
        {"CWBank", 0, "银行存取款单", "TfrmCWBank"},
        {"SCTakeMaterial", 0, "领料单", "TfrmSCTakeMaterial"},
    };
    QStringList numbers;
    for (const auto& c : cases) {
        const QString number = NewOrderNo(*demo, options, QString::fromLatin1(c.table), 1);
        ASSERT_TRUE(number.startsWith(QStringLiteral("XS"))) << number.toStdString();
        // numbers runs parallel to cases, so numbers[i] is the document inserted for cases[i].
        numbers << number;
        if (c.inOutType)
            demo->execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, InOutTypeNo, CheckFlag) VALUES (?, '2026-11-20 10:00:00', ?, 0)")
                              .arg(QLatin1String(c.table)),
                          {number, c.inOutType});
        else
            demo->execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, CheckFlag) VALUES (?, '2026-11-20 10:00:00', 0)").arg(QLatin1String(c.table)),
                          {number});
    }

    // From here on the screen is English, while the rows keep their Chinese kinds. The window has
    // to be opened after this line.
    ScopedSessionLanguage english(LanguageEnglish);
    auto window = open("TfrmQryAllOrderMsg");
    auto* list = window->findChild<QComboBox*>(QStringLiteral("cmbOrderType"));
    ASSERT_NE(list, nullptr);
    const QStringList names = reports::DocumentTypeNames();
    ASSERT_EQ(list->count(), 29);
    for (int i = 0; i < list->count(); ++i) {
        // Each item keeps the stored name as its data, in the order of DocumentTypeNames(), and
        // shows the translation as its text. The query depends on the data, the reader on the
        // text.
        EXPECT_EQ(list->itemData(i).toString(), names[i]);
        EXPECT_FALSE(test::HasChinese(list->itemText(i))) << list->itemText(i).toStdString();
    }
    data::DataSet& rows = window->dtsReport;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.kind);
        // The desktop's hand-over: the kind as shown, then the query button.
        list->setCurrentText(Translate(u(c.kind)));
        window->suiBtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList());
        const QStringList kinds = column(rows, QStringLiteral("OrderType"));
        ASSERT_TRUE(kinds.contains(u(c.kind)));
        // All rows are of the chosen kind: the count of that name equals the number of rows. The
        // assertion before it excludes the empty result, for which 0 would equal 0.
        EXPECT_EQ(kinds.count(u(c.kind)), kinds.size());
        EXPECT_TRUE(window->lblExplain->text().contains(Translate(u(c.kind)))) << window->lblExplain->text().toStdString();
        // Also moves the current record to the inserted document, from which the display checks
        // and ViewDetail() read.
        ASSERT_TRUE(rows.locate(QStringLiteral("OrderNo"), numbers[i]));
        EXPECT_EQ(rows.displayTextAt(rows.recNo(), rows.fieldIndex(QStringLiteral("OrderTypeName"))), Translate(u(c.kind)));
        EXPECT_FALSE(test::HasChinese(rows.displayTextAt(rows.recNo(), rows.fieldIndex(QStringLiteral("ChkStatus")))));
        // The launcher collects documents over all passes, so without clearing it the comparison
        // with a single entry would fail from the second case on. An entry is the window's class
        // and the number, joined by a slash.
        launcher.documents.clear();
        window->ViewDetail(2);
        EXPECT_EQ(launcher.documents, QStringList{QString::fromLatin1(c.window) + QLatin1Char('/') + numbers[i]});
    }
}

// Every document-type name has its branch in the all-documents view, and the view names no other.
TEST_P(TradeQueriesTest, EveryDocumentTypeHasItsViewBranch)
{
    // Both engines are asked for the text of the view. PostgreSQL folds unquoted names to lower
    // case, hence the lower-case name there, while SQLite compares the name in its catalogue as it
    // was written.
    const QString definition = demo->backend() == db::Backend::Postgres
        ? demo->scalar(QStringLiteral("SELECT pg_get_viewdef('v_jxcallorder'::regclass)")).toString()
        : demo->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name='V_JXCAllOrder'")).toString();
    ASSERT_FALSE(definition.isEmpty());
    const QStringList names = reports::DocumentTypeNames();
    // The quotes belong to the search text, so a name that is merely the end of a longer one in
    // the view is not taken for a branch of its own.
    for (const QString& name : names)
        EXPECT_TRUE(definition.contains(QLatin1Char('\'') + name + QLatin1Char('\''))) << name.toStdString();
    // The other direction: kinds that come out of the view have to be in the list of names. This
    // sees only kinds that have documents, which is why the number of kinds seen has a lower
    // bound.
    QSqlQuery kinds = demo->exec(QStringLiteral("SELECT DISTINCT OrderType FROM V_JXCAllOrder"));
    int seen = 0;
    while (kinds.next()) {
        EXPECT_TRUE(names.contains(kinds.value(0).toString())) << kinds.value(0).toString().toStdString();
        ++seen;
    }
    // The demonstration set holds documents of the purchasing, sales, warehouse and finance kinds.
    EXPECT_GE(seen, 24);
}

// A supplier field of the filter dialog opens the supplier picker, a client field the client
// picker and a settlement account field the account picker, in every query that offers them.
TEST_P(TradeQueriesTest, FilterFieldsOpenThePickerOfTheirPartner)
{
    QSqlQuery rows = demo->exec(QStringLiteral("SELECT ModuleNo, FieldsName, TypeValue FROM XTFCondition WHERE FieldsName LIKE '%SupplierName' "
                                               "OR FieldsName LIKE '%ClientName' OR FieldsName LIKE '%AccSubjectCode'"));
    int pickers = 0;
    int accounts = 0;
    while (rows.next()) {
        // A filter type without a picker gives no value; such a field is typed by hand and is
        // passed over.
        const std::optional<windows::PickerKind> kind = windows::PickerKindOfFilterType(rows.value(2).toInt());
        if (!kind)
            continue;
        const QString field = rows.value(1).toString();
        // The SELECT lets three endings through, so what is neither a supplier nor a client name
        // is an account code. Comparing the ending also covers names with a table alias in front,
        // such as "a.SupplierName".
        const windows::PickerKind expected = field.endsWith(QLatin1String("SupplierName")) ? windows::PickerKind::Supplier
                                             : field.endsWith(QLatin1String("ClientName")) ? windows::PickerKind::Client
                                                                                           : windows::PickerKind::Account;
        EXPECT_EQ(*kind, expected) << rows.value(0).toString().toStdString() << " " << field.toStdString();
        accounts += expected == windows::PickerKind::Account ? 1 : 0;
        ++pickers;
    }
    // The bounds keep the test from passing when the SELECT finds nothing or the types lose their
    // pickers.
    EXPECT_GE(pickers, 20);
    EXPECT_EQ(accounts, 4);
}

// The advanced query of the client sales summary compares what its condition line shows: a picked
// client's name with the name column, a picked client with a key column by its code, a typed text
// as typed; each case finds the rows of that client.
TEST_P(TradeQueriesTest, AdvancedQueryComparesWhatTheConditionLineShows)
{
    // A code column the picker fills too.
    demo->execute(QStringLiteral("INSERT INTO XTFCondition (ModuleNo, FieldsName, CFieldName, DataType, TypeValue, DemandFlag) "
                                 "VALUES ('frmQryCKXSClientTotal', 'ClientCode', ?, 5, 11, 0)"),
                  {u("客户编号")});
    QSqlQuery client = demo->exec(QStringLiteral("SELECT ClientNo, ClientCode, ClientName FROM JBClient WHERE ClientName=?"), {u("安和超市")});
    ASSERT_TRUE(client.next());
    // Key, name and code, in this order; the SELECT above returns them as number, code and name,
    // so the last two change places.
    const windows::PickedValue picked{client.value(0).toString(), client.value(2).toString(), client.value(1).toString()};
    windows::PickerRegistry pickers;
    // Answers every request for a client with this one record, so no picker window has to be
    // operated. The form is given only a pointer to the registry, which therefore has to live as
    // long as the windows use it.
    pickers.registerPicker(windows::PickerKind::Client,
                           [&](QWidget*, const QString&, const QString&) { return std::optional<windows::PickedValue>(picked); });
    form.pickers = &pickers;

    struct Case {
        const char* name;
        const char* field;
        const char* op;
        const char* typed; // null: picked; else the field takes typed text
        QStringList clients;
    };
    // The line shows the client's name in all picked cases, but for ClientCode the condition has
    // to compare the code, or no row would be found. "安和" with contains finds 安和超市 as a part of
    // its name. The text with quotes is compared as one whole name, which no client has, so its
    // expected list is empty.
    const Case cases[] = {
        {"picked name, contains", "ClientName", "包含", nullptr, {u("安和超市")}},
        {"picked name, equals", "ClientName", "等于", nullptr, {u("安和超市")}},
        {"picked client, key column", "ClientCode", "等于", nullptr, {u("安和超市")}},
        {"typed text, contains", "ClientName", "包含", "安和", {u("安和超市")}},
        {"typed text, equals", "ClientName", "等于", "安和超市", {u("安和超市")}},
        {"typed text with a quote, equals", "ClientName", "等于", "安和' OR '1'='1", {}},
    };
    auto window = open("TfrmQryCKXSClientTotal");
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A client field is picked in the shipped rows; a module may leave it typed.
        demo->execute(QStringLiteral("UPDATE XTFCondition SET TypeValue=? WHERE ModuleNo='frmQryCKXSClientTotal' AND FieldsName=?"),
                      {c.typed ? 1 : 11, QString::fromLatin1(c.field)});
        // Called while N9Click() runs, in place of a user at the dialog. It works the real
        // condition dialog and hands its filter and its explanation back through services. An
        // ASSERT in here leaves only this function, not the test.
        services.onFilter = [&](data::DataSet& fields, data::DataSet& conditions) {
            metadata::TfrmFilterCondition dialog(form, fields, conditions);
            dialog.show();
            dialog.suibtClearClick();
            dialog.cmbFieldName->setCurrentIndex(dialog.cmbFieldName->findData(QString::fromLatin1(c.field)));
            // Called by hand because choosing an entry from code is no click. The line is filled
            // in a user's order: field, operator, value.
            dialog.cmbFieldNameClick();
            dialog.cmbOperator->setCurrentIndex(dialog.cmbOperator->findData(u(c.op)));
            if (c.typed)
                dialog.edtValue->setText(u(c.typed));
            else
                dialog.btSelectTypeClick();
            // Typed or picked, the line shows a readable text: for a picked client its name, even
            // where the key column will be compared.
            EXPECT_EQ(dialog.edtValue->text(), c.typed ? u(c.typed) : picked.text);
            dialog.suitbAddClick();
            dialog.suitbSaveClick();
            ASSERT_TRUE(dialog.blnIsOK);
            services.filterSql = dialog.strFilterString;
            services.filterExplain = dialog.strFilterExplain;
        };
        window->N9Click();
        EXPECT_EQ(messages.titles(), QStringList());
        // Reduced to distinct names, so the number of rows per client does not matter. An empty
        // list has to come from an empty result.
        QStringList clients = column(window->dtsReport, QStringLiteral("ClientName"));
        clients.removeDuplicates();
        EXPECT_EQ(clients, c.clients) << window->strQuerystr.toStdString();
    }
}

// The value of a picked record that a condition compares, by the column it names.
TEST(PickedFilterValue, FollowsTheColumn)
{
    struct Case {
        const char* field;
        bool category;
        const char* value;
    };
    // The ending of the column decides, whatever alias stands before the dot: "a.EmployeeNo" takes
    // the key, "st.StoreName" the name and "AccSubjectCode" the code. A category compared by
    // AutoCode takes the code as well.
    const Case cases[] = {
        {"ClientName", false, "name"}, {"a.EmployeeNo", false, "key"}, {"AccSubjectCode", false, "code"},
        {"AutoCode", true, "code"},   {"st.StoreName", false, "name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(metadata::PickedFilterValue(QString::fromLatin1(c.field), c.category, QStringLiteral("key"), QStringLiteral("code"),
                                              QStringLiteral("name")),
                  QString::fromLatin1(c.value))
            << c.field;
}

// The all-documents list of November in both languages, nothing Chinese left on the English screen.
TEST_P(TradeQueriesTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "all-documents-zh.png"}, std::pair{LanguageEnglish, "all-documents-en.png"}}) {
        ScopedSessionLanguage screen(language);
        auto window = open("TfrmQryAllOrderMsg");
        window->resize(1100, 520);
        // Lets Qt work off the pending resize and paint events, so the picture shows the window in
        // its new size.
        QCoreApplication::processEvents();
        if (language == LanguageEnglish) {
            EXPECT_EQ(test::VisibleChineseTexts(*window), QStringList());
        }
        test::TakePicture(*window, QString::fromLatin1(file));
    }
}

// Creates the TEST_P tests above for the backends; without this line they would have no parameter
// to run with. PickedFilterValue is a plain test and needs no database.
LUMORA_INSTANTIATE_BACKENDS(TradeQueriesTest);

} // namespace
