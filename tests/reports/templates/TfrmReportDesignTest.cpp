/*
 * Drives the template manager window without a person at the screen, then checks the preview and
 * designer windows it leads to. ScriptedUi stands in for the dialogs: a test fills its queues,
 * calls the window's click methods, and reads what was shown or asked from its lists. The window
 * writes through the fixture's store, so results are checked both in the window's rows and in the
 * database. The later tests need no database and work on the report windows directly, for the
 * language of their texts and for the question on closing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <deque>

#include <QTest>

#include "framework/translation/SessionLanguage.h"
#include "platform/report/DefaultTemplate.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "tests/support/VisibleTexts.h"
#include "reports/templates/TfrmReportDesign.h"
#include "tests/reports/templates/XTReportTable.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using lumora::reports::ReportDesignUi;
using lumora::reports::ReportTemplateStore;
using lumora::reports::TemplateRow;
using lumora::reports::TfrmReportDesign;

namespace {

// Answers the manager's dialogs from a script and records what it was shown.
class ScriptedUi final : public ReportDesignUi {
public:
    // Each queue gives one answer per dialog, front first. An empty queue gives a null string,
    // which the window takes as a cancelled dialog.
    std::deque<QString> names;
    std::deque<QString> models;
    std::deque<QString> newNames;
    std::deque<bool> answers;
    QString openFile;
    QString saveFile;
    // Runs inside design() and receives the window's save callback, so a test can save as often as
    // it likes; left unset, the designer closes without saving.
    std::function<void(const std::function<bool(const QByteArray&)>&)> designer;

    QStringList infos;
    QStringList questions;
    QStringList proposedFileNames;
    std::vector<std::vector<TemplateRow>> modelLists;
    std::vector<QByteArray> designed;

    QString askTemplateName() override { return take(names); }
    QString chooseModel(const std::vector<TemplateRow>& rows) override
    {
        modelLists.push_back(rows);
        return take(models);
    }
    QString askNewName(const QString&) override { return take(newNames); }
    bool askYesNo(const QString& question) override
    {
        questions << question;
        // Without a scripted answer the reply is "no", so an unexpected question cannot confirm a
        // deletion.
        const bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    void showInfo(const QString& text) override { infos << text; }
    QString openFileName(const QString&) override { return openFile; }
    QString saveFileName(const QString& proposed, const QString&) override
    {
        proposedFileNames << proposed;
        // The proposed name is only recorded; the path the test has set is returned whatever was
        // proposed.
        return saveFile;
    }
    void design(const QByteArray& bytes, const QString&, const report::ReportInput&, const std::function<bool(const QByteArray&)>& save) override
    {
        designed.push_back(bytes);
        if (designer)
            designer(save);
    }

private:
    // Checks for an empty queue first, because front() and pop_front() on an empty deque are
    // undefined.
    static QString take(std::deque<QString>& queue)
    {
        if (queue.empty())
            return {};
        QString value = queue.front();
        queue.pop_front();
        return value;
    }
};

// The text is the only thing that differs between two of these templates, so comparing bytes tells
// which one was stored or shown.
QByteArray templateWith(const QString& text)
{
    report::ReportTemplate t;
    t.setVariable(QStringLiteral("mark"), QStringLiteral("'") + text + QStringLiteral("'"));
    return t.toBytes();
}

class ManagerWindowTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Returning here leaves the store pointer empty, which does no harm because the body of a
        // skipped test is not run.
        if (IsSkipped())
            return;
        test::createXTReportTable(conn());
        defaultNo = test::insertTemplateRow(conn(), module, QStringLiteral("标准格式"), templateWith(QStringLiteral("默认")), true);
        store = std::make_unique<ReportTemplateStore>(conn());
    }
    std::unique_ptr<TfrmReportDesign> open()
    {
        // The window uses the fixture's ui itself, so a test may script answers after opening the
        // window and read the records while it is still there.
        return std::make_unique<TfrmReportDesign>(*store, module, report::ReportInput{}, ui);
    }
    static QStringList names(const TfrmReportDesign& w)
    {
        QStringList out;
        for (const TemplateRow& row : w.rows())
            out << row.reportName;
        return out;
    }

    const QString module = QStringLiteral("frmBuyOrder");
    QString defaultNo;
    std::unique_ptr<ReportTemplateStore> store;
    ScriptedUi ui;
};

TEST_P(ManagerWindowTest, AddFromTheDefaultModelOpensTheDesignerAndStoresItsSaves)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("报表设计"));
    // There is one name for two clicks on add: the second click finds the queue empty and so
    // counts as cancelled.
    ui.names = {QStringLiteral("我的格式")};
    ui.models = {defaultNo};
    ui.designer = [](const auto& save) { EXPECT_TRUE(save(templateWith(QStringLiteral("第二版")))); };
    w->suitbAddClick();
    ASSERT_EQ(ui.modelLists.size(), 1u);
    // The models offered are the templates the module has before the new one is added, here just
    // the default.
    EXPECT_EQ(ui.modelLists[0].size(), 1u);
    ASSERT_EQ(ui.designed.size(), 1u);
    EXPECT_EQ(ui.designed[0], templateWith(QStringLiteral("默认"))) << "the designer starts from the model";
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("标准格式"), QStringLiteral("我的格式")}));
    // After adding, the current row has moved to the new template.
    EXPECT_EQ(w->rows()[size_t(w->currentRow())].reportName, QStringLiteral("我的格式"));
    // The designer's save went to the new row, and the default it was copied from keeps its own
    // bytes.
    EXPECT_EQ(*store->templateBytes(w->rows()[1].reportNo), templateWith(QStringLiteral("第二版")));
    EXPECT_EQ(*store->templateBytes(defaultNo), templateWith(QStringLiteral("默认")));
    EXPECT_TRUE(ui.infos.isEmpty());

    // A cancelled name adds nothing and asks for no model.
    w->suitbAddClick();
    EXPECT_EQ(ui.modelLists.size(), 1u);
    EXPECT_EQ(w->rows().size(), 2u);
}

TEST_P(ManagerWindowTest, DefaultRowsAreRefusedWithTheirMessages)
{
    auto w = open();
    w->setCurrentRow(0);
    // The method names do not match the actions: suitbEditClick() opens the designer,
    // suitbPrintClick() renames and suitbDeleteOrderClick() deletes.
    w->suitbEditClick();
    w->suitbPrintClick();
    w->suitbDeleteOrderClick();
    EXPECT_EQ(ui.infos, (QStringList{QStringLiteral("系统默认样式不能修改，如需修改请新增一个样式再修改！"), QStringLiteral("系统默认样式不能改名！"),
                                     QStringLiteral("系统默认样式不能删除")}));
    // The refusals come before any dialog, so neither the designer nor the question about deleting
    // has appeared.
    EXPECT_TRUE(ui.designed.empty());
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(names(*w), QStringList{QStringLiteral("标准格式")});
}

TEST_P(ManagerWindowTest, RenameAndDeleteAskAndFollowTheAnswer)
{
    test::insertTemplateRow(conn(), module, QStringLiteral("旧名"), templateWith(QStringLiteral("x")), false);
    auto w = open();
    w->setCurrentRow(1);
    // The empty first entry plays a cancelled dialog and must leave the old name; the second click
    // takes the new name.
    ui.newNames = {QString(), QStringLiteral("新名")};
    w->suitbPrintClick(); // cancelled
    EXPECT_EQ(names(*w)[1], QStringLiteral("旧名"));
    w->suitbPrintClick();
    EXPECT_EQ(names(*w)[1], QStringLiteral("新名"));

    ui.answers = {false, true};
    // The row is chosen anew before each delete, so the test does not depend on where the previous
    // action left the current row.
    w->setCurrentRow(1);
    w->suitbDeleteOrderClick();
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("您确实要删除吗？")});
    EXPECT_EQ(w->rows().size(), 2u);
    w->setCurrentRow(1);
    w->suitbDeleteOrderClick();
    EXPECT_EQ(ui.questions.size(), 2);
    EXPECT_EQ(names(*w), QStringList{QStringLiteral("标准格式")});
}

TEST_P(ManagerWindowTest, ExportProposesTheNameAndImportRefusesForeignFiles)
{
    auto w = open();
    w->setCurrentRow(0);
    // The path has no suffix; the file is expected on disk with ".frf" added.
    ui.saveFile = scratch().folder() + QStringLiteral("/标准格式");
    w->suitbSaveClick();
    EXPECT_EQ(ui.proposedFileNames, QStringList{QStringLiteral("标准格式")});
    EXPECT_EQ(ui.infos, QStringList{QStringLiteral("导出成功！")});
    ASSERT_TRUE(QFile::exists(ui.saveFile + QStringLiteral(".frf")));

    ui.openFile = ui.saveFile + QStringLiteral(".frf");
    w->suitbQueryClick();
    // Importing into the same module adds a second row with the same name, so names are not unique
    // and rows must be told apart by their number.
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("标准格式"), QStringLiteral("标准格式")}));
    EXPECT_FALSE(w->rows()[1].isDefault) << "an imported copy of a default is an ordinary template";

    QFile foreign(scratch().folder() + QStringLiteral("/foreign.frf"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // The length is given because the data holds a zero byte, at which a write of a plain C string
    // would stop.
    foreign.write("FRF2.4\x00\x01", 8);
    foreign.close();
    ui.openFile = foreign.fileName();
    w->suitbQueryClick();
    EXPECT_EQ(ui.infos.last(), QStringLiteral("不是本系统的打印报表文件"));
    // The refused file added nothing: the rows are still the default and the one imported copy.
    EXPECT_EQ(w->rows().size(), 2u);
}

TEST_P(ManagerWindowTest, ThePrintMenuIsRebuiltAfterTheManagerCloses)
{
    int rebuilt = 0;
    bool openWhileRunning = false;
    // Must be set before runTemplateManager(), which does not return until its window closes. The
    // timer fires once the modal event loop runs and then closes the window from inside; otherwise
    // the test would wait there for good.
    QTimer::singleShot(0, [&] {
        auto* manager = qobject_cast<TfrmReportDesign*>(QApplication::activeModalWidget());
        // Noted while the window is open, to show that the callback has not run yet; the final
        // count of 1 shows that it runs once afterwards.
        openWhileRunning = manager != nullptr && rebuilt == 0;
        if (manager)
            manager->bQuitExecute();
    });
    reports::runTemplateManager(*store, module, {}, ui, {}, [&] { ++rebuilt; }, nullptr);
    EXPECT_TRUE(openWhileRunning);
    EXPECT_EQ(rebuilt, 1);
}

LUMORA_INSTANTIATE_BACKENDS(ManagerWindowTest);

// On an English screen the preview and the designer show no Chinese: tool bars, menus, the page
// panel and the property panel of a selected object read from the translation table.
TEST(ReportWindowsInEnglish, PreviewAndDesignerShowNoChinese)
{
    // Declared first, so it is destroyed last and the language stays in force for the whole life
    // of both windows.
    ScopedSessionLanguage english(LanguageEnglish);
    // The field, the value and the column caption below are plain English, so any Chinese text
    // found must come from the windows themselves.
    report::MemoryDataSource lines({QStringLiteral("GoodsName")});
    lines.appendRow({QStringLiteral("Goods 1")});
    report::ReportInput input;
    input.lines = &lines;
    const report::ReportEngine engine;
    const report::ReportTemplate layout = report::defaultTemplate({{QStringLiteral("GoodsName"), QStringLiteral("Goods"), 80, true, {}, false}});

    report::ReportPreview preview(engine.prepare(layout, input));
    preview.show();
    EXPECT_EQ(test::VisibleChineseTexts(preview), QStringList{});
    // The empty list above would also result if no texts were collected at all; finding a known
    // English caption rules that out.
    EXPECT_TRUE(test::VisibleTexts(preview).join('|').contains(QStringLiteral("Zoom In")));

    report::ReportDesigner designer(layout, input, engine);
    designer.show();
    EXPECT_EQ(test::VisibleChineseTexts(designer), QStringList{});
    // Selecting an object brings up further texts, so the search for Chinese is repeated.
    designer.select(0, 0);
    EXPECT_EQ(test::VisibleChineseTexts(designer), QStringList{});
    EXPECT_TRUE(test::VisibleTexts(designer).join('|').contains(QStringLiteral("Stretch")));
}

// Closing the designer with unsaved changes (Esc, the close button of its tool bar) asks first; "no"
// keeps it open with the changes, "yes" closes it. Unchanged or saved, it closes without asking.
TEST(ReportDesignerClose, AsksWhileTheTemplateIsChanged)
{
    const report::ReportEngine engine;
    // Each row gives what is done (change, save, answer to the question) and what is expected
    // (times asked, still open). In the second row an unsaved change with the answer "no" asks
    // once and leaves the window open.
    const struct {
        bool change;
        bool save;
        bool answer;
        int asked;
        bool open;
    } cases[] = {
        {false, false, false, 0, false},
        {true, false, false, 1, true},
        {true, false, true, 1, false},
        {true, true, false, 0, false},
    };
    for (const auto& c : cases) {
        for (const bool escape : {true, false}) {
            SCOPED_TRACE(testing::Message() << "change " << c.change << " save " << c.save << " answer " << c.answer << " escape " << escape);
            report::ReportDesigner designer(report::ReportTemplate{}, {}, engine);
            // Returning true reports the save as done, which lets save() clear the modified state.
            designer.setSaveHandler([](const QByteArray&) { return true; });
            int asked = 0;
            // The returned answer decides: true lets the window close, false keeps it open.
            designer.setCloseQuestion([&] {
                ++asked;
                return c.answer;
            });
            designer.show();
            if (c.change)
                designer.addBand(report::BandKind::MasterData);
            if (c.save)
                designer.save();
            if (escape) {
                QTest::keyClick(&designer, Qt::Key_Escape);
            } else {
                // The close action is found by its caption. If the caption changed, nothing would
                // be triggered and the window would stay open, failing the cases that expect it
                // closed.
                for (QAction* action : designer.findChildren<QAction*>())
                    if (action->text() == QString::fromUtf8("关闭"))
                        action->trigger();
            }
            EXPECT_EQ(asked, c.asked);
            EXPECT_EQ(designer.isVisible(), c.open);
            // Closing with "yes" does not clear the modified state; only a save does, so the third
            // case ends closed and still modified.
            EXPECT_EQ(designer.isModified(), c.change && !c.save);
        }
    }
}

} // namespace
