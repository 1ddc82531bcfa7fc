#pragma once

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

#include "framework/messagebox/MessageBox.h"
#include "platform/core/Currency.h"
#include "platform/ui/ScriptedMessageService.h"
#include "reports/queries/QueryDeclaration.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/reports/queries/DrillTargets.h"
#include "tests/support/DemoSetTest.h"
#include "tests/support/VisibleTexts.h"

namespace lumora::test {

// A window of a suite's table, and why it may show no row of the demonstration set's November
// (null: it shows some).
struct QueryWindowCase {
    const char* className;
    const char* emptyBecause;
};

// A sum column of a summary that means another figure than the detail's column of the same name.
struct QueryOtherFigure {
    const char* summary;
    const char* column;
    const char* because;
};

// The declared query windows over the demonstration set's November: the windows open at a fixed
// server time, drills go to `launcher` (a DrillTargets unless a suite needs another policy: it is
// built from the form and the server time and closes its windows in closeAll()), and messages are
// scripted.
template <class Launcher = DrillTargets>
class DemoQueryTest : public DemoSetTest {
protected:
    static inline const QDateTime kNovember{QDate(2026, 11, 15), QTime(9, 0)};
    static inline const QString kFirst = QStringLiteral("2026-11-01");
    static inline const QString kLast = QStringLiteral("2026-11-30");

    void SetUp() override
    {
        DemoSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.services = &services;
        form.launcher = &launcher;
    }
    void TearDown() override
    {
        launcher.closeAll();
        DemoSetTest::TearDown();
    }

    // The window as a user opens it on the server's 15 November.
    std::unique_ptr<reports::TfrmDeclaredQuery> open(const QString& className)
    {
        const reports::QueryDeclaration* declaration = reports::FindQueryDeclaration(className);
        EXPECT_NE(declaration, nullptr) << className.toStdString();
        if (!declaration)
            return nullptr;
        auto window = std::make_unique<reports::TfrmDeclaredQuery>(form, *declaration);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->serverTime = [] { return kNovember; };
        window->show();
        return window;
    }
    std::unique_ptr<reports::TfrmDeclaredQuery> open(const char* className) { return open(QString::fromLatin1(className)); }
    // The window over a period: the date edits set and the query run.
    std::unique_ptr<reports::TfrmDeclaredQuery> openOver(const QString& className, const QString& from, const QString& to)
    {
        auto window = open(className);
        if (window) {
            window->dtBeginDate->setDate(day(from));
            window->dtEndDate->setDate(day(to));
            window->suiBtQuery->click();
        }
        return window;
    }
    // The day of a "yyyy-MM-dd" text, for the date edits.
    static QDate day(const QString& text) { return QDate::fromString(text, Qt::ISODate); }

    static QStringList column(data::DataSet& rows, const QString& field)
    {
        QStringList out;
        const int at = rows.fieldIndex(field);
        for (int row = 0; row < rows.recordCount(); ++row)
            out << rows.valueAt(row, at).toString();
        return out;
    }
    static Currency total(data::DataSet& rows, const QString& field)
    {
        Currency sum;
        const int at = rows.fieldIndex(field);
        for (int row = 0; row < rows.recordCount(); ++row)
            sum += Currency::fromVariant(rows.valueAt(row, at));
        return sum;
    }
    // A figure per key of the rows (the last row of a key wins), in the map the caller compares with.
    template <class Figures = QHash<QString, Currency>>
    static Figures byKey(data::DataSet& rows, const QString& key, const QString& figure)
    {
        Figures out;
        const int keyAt = rows.fieldIndex(key);
        const int figureAt = rows.fieldIndex(figure);
        for (int row = 0; row < rows.recordCount(); ++row)
            out[rows.valueAt(row, keyAt).toString()] = Currency::fromVariant(rows.valueAt(row, figureAt));
        return out;
    }

    // A figure per key from a statement of two columns, the key and the figure; a key's figures are
    // summed.
    QHash<QString, double> figures(const QString& sql, const QVariantList& values = {})
    {
        QHash<QString, double> out;
        QSqlQuery rows = demo->exec(sql, values);
        while (rows.next())
            out[rows.value(0).toString()] += rows.value(1).toDouble();
        return out;
    }
    // The stock per goods code, as the postings left it.
    QHash<QString, double> stockByGoods()
    {
        return figures(QStringLiteral("SELECT g.GoodsCode, SUM(c.Quantity) FROM CKCurrStore c JOIN JBGoods g ON g.GoodsNo=c.GoodsNo "
                                      "GROUP BY g.GoodsCode"));
    }

    // Each field is a column of the rows, whatever the case it is named in.
    static void expectColumns(data::DataSet& rows, const QStringList& fields)
    {
        for (const QString& field : fields) {
            EXPECT_NE(rows.findField(field.toUpper()), nullptr) << field.toStdString();
            EXPECT_NE(rows.findField(field.toLower()), nullptr) << field.toStdString();
        }
    }

    // The visible texts of the window holding a Chinese word (the condition strip keeps its
    // full-width brackets in either language).
    static QStringList chineseWords(QWidget& window)
    {
        QStringList words;
        for (const QString& text : VisibleChineseTexts(window))
            if (HasChineseWord(text))
                words << text;
        return words;
    }

    // The sums a summary shares with its detail (the first sum field, the label's, left out) are
    // equal over the same period; returns the fields compared.
    static QStringList expectSumsAgree(reports::TfrmDeclaredQuery& summary, reports::TfrmDeclaredQuery& detail)
    {
        const QStringList detailSums = detail.declaration().sumFields.mid(1);
        QStringList compared;
        for (const QString& field : summary.declaration().sumFields.mid(1)) {
            if (!detailSums.contains(field, Qt::CaseInsensitive))
                continue;
            compared << field;
            EXPECT_EQ(total(summary.dtsReport, field), total(detail.dtsReport, field)) << field.toStdString();
        }
        return compared;
    }
    // The summary's current row drilled: the detail opens in `launcher.query` on the row's keys
    // alone, its `compared` sums equal to the row's, the row's values in its edits and the period
    // beginning on the first of November.
    void expectCurrentRowDrills(reports::TfrmDeclaredQuery& summary, const QStringList& compared)
    {
        const reports::QueryDrill& drill = summary.declaration().drill;
        data::DataSet& rows = summary.dtsReport;
        summary.ViewDetail(summary.declaration().viewFormType);
        ASSERT_NE(launcher.query, nullptr);
        data::DataSet& drilled = launcher.query->dtsReport;
        ASSERT_GT(drilled.recordCount(), 0);
        for (const reports::QueryDrillKey& key : drill.keys)
            EXPECT_EQ(column(drilled, key.column), QStringList(drilled.recordCount(), rows.value(key.field).toString()));
        for (const QString& field : compared)
            EXPECT_EQ(total(drilled, field), Currency::fromVariant(rows.value(field))) << field.toStdString();
        for (const reports::QueryDrillRowValue& value : drill.rowValues)
            EXPECT_EQ(launcher.query->template findChild<QLineEdit*>(value.edit)->text(), rows.value(value.field).toString());
        EXPECT_EQ(launcher.query->dtBeginDate->text(), kFirst);
    }

    FakeServices services;
    Launcher launcher{form, kNovember};
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

} // namespace lumora::test
