/*
 * Manages the print templates of one module in a grid that mirrors the rows of the store. The
 * button handlers take the selected row, ask what they need through ReportDesignUi, let the store
 * do the work and show a refusal through report(). Grid rows and m_rows share their indices, so
 * IniForm replaces both together and finds the selection again by report number. The lower half
 * answers the same questions with Qt's standard dialogs, and runTemplateManager runs the manager
 * for a window and then has its print menu rebuilt.
 */
#include "reports/templates/TfrmReportDesign.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "framework/translation/Translate.h"
#include "platform/report/ReportDesigner.h"

namespace lumora::reports {

namespace {

// "打印报表(*.frf)|*.frf" in the form Qt's file dialogs take.
QString qtFilter(const QString& filter)
{
    // The part before the bar, "打印报表(*.frf)", is enough, as Qt reads the patterns from the
    // parentheses. A filter without a bar passes through unchanged.
    const QStringList parts = filter.split(QLatin1Char('|'));
    return parts.value(0);
}

} // namespace

// An empty `translate` is replaced by one that returns its text unchanged, so translated() can
// call m_translate without a check. The store and `ui` are held by reference and must outlive the
// dialog, while the print data is the dialog's own.
TfrmReportDesign::TfrmReportDesign(ReportTemplateStore& store, QString strPrintModule, report::ReportInput data, ReportDesignUi& ui,
                                   Translate translate, QWidget* parent)
    : QDialog(parent), m_store(store), m_module(std::move(strPrintModule)), m_data(std::move(data)), m_ui(ui),
      m_translate(translate ? std::move(translate) : Translate([](const QString& s) { return s; }))
{
    setObjectName(QStringLiteral("frmReportDesign"));
    setWindowTitle(translated("报表设计"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    // Buttons and handlers are paired by position, so both arrays need the same order and length:
    // index 2 joins suitbPrint, captioned 改名, to suitbPrintClick, which renames.
    const std::pair<const char*, const char*> buttons[] = {{"suitbAdd", "新 增"},        {"suitbEdit", "修 改"},
                                                           {"suitbPrint", "改名"},       {"suitbDeleteOrder", "删 除"},
                                                           {"suitbSave", "导 出"},       {"suitbQuery", "导 入"},
                                                           {"suitbQuit", "退 出"}};
    void (TfrmReportDesign::*handlers[])() = {&TfrmReportDesign::suitbAddClick,         &TfrmReportDesign::suitbEditClick,
                                               &TfrmReportDesign::suitbPrintClick,       &TfrmReportDesign::suitbDeleteOrderClick,
                                               &TfrmReportDesign::suitbSaveClick,        &TfrmReportDesign::suitbQueryClick,
                                               &TfrmReportDesign::bQuitExecute};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        QAction* action = bar->addAction(translated(buttons[i].second), this, handlers[i]);
        action->setObjectName(QString::fromLatin1(buttons[i].first));
    }
    layout->addWidget(bar);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("dbgRpt"));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({translated("报表名称"), translated("是否系统默认")});
    // The grid only displays: changes go through the store, and selecting a single whole row lets
    // current() stand for one template.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A double click takes the same path as the edit button, including the refusal of a default
    // template.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { suitbEditClick(); });
    layout->addWidget(m_grid);
    resize(520, 400);
    IniForm();
}

void TfrmReportDesign::IniForm()
{
    // The number is copied before m_rows is replaced, because current() points into that vector.
    // On the first call nothing is selected and the number is empty.
    const QString keep = current() ? current()->reportNo : QString();
    m_rows = m_store.list(m_module);
    // The row count comes first, since setItem drops cells outside the table. The table owns the
    // items it is given and deletes those they replace.
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_rows[size_t(i)].reportName));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_rows[size_t(i)].isDefault ? translated("是") : translated("否")));
    }
    selectReport(keep);
}

int TfrmReportDesign::currentRow() const
{
    // The grid's index is checked against m_rows as well, so with three rows only 0 to 2 come
    // through and anything else becomes -1.
    const int row = m_grid->currentRow();
    return row >= 0 && row < int(m_rows.size()) ? row : -1;
}

void TfrmReportDesign::setCurrentRow(int row)
{
    // A row of -1 names no cell and leaves the grid without a current one.
    m_grid->setCurrentCell(row, 0);
}

// The pointer aims into m_rows and goes stale when IniForm assigns a new list; null means that no
// row is selected.
const TemplateRow* TfrmReportDesign::current() const
{
    const int row = currentRow();
    return row < 0 ? nullptr : &m_rows[size_t(row)];
}

void TfrmReportDesign::selectReport(const QString& reportNo)
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)].reportNo == reportNo) {
            setCurrentRow(i);
            return;
        }
    }
    // A number that is not listed falls back to the first row, and an empty list to no selection.
    setCurrentRow(m_rows.empty() ? -1 : 0);
}

void TfrmReportDesign::report(const StoreResult& result)
{
    // Success stays silent, so handlers can pass on a result without testing it first.
    if (!result.ok())
        m_ui.showInfo(result.message(m_translate));
}

void TfrmReportDesign::openDesigner(const QString& reportNo, const QString& name)
{
    // Without stored bytes there is nothing to design, and the grid stays as it was.
    const auto bytes = m_store.templateBytes(reportNo);
    if (!bytes)
        return;
    // The designer may save several times, and each save goes to the store under the captured
    // number. A failure is shown first and then returned as false, so that the designer learns of
    // it.
    m_ui.design(*bytes, name, m_data, [this, reportNo](const QByteArray& saved) {
        const StoreResult result = m_store.saveDesign(reportNo, saved);
        report(result);
        return result.ok();
    });
    IniForm();
    selectReport(reportNo);
}

void TfrmReportDesign::suitbAddClick()
{
    // A name of blanks only is trimmed to nothing and counts as cancelled.
    const QString name = m_ui.askTemplateName().trimmed();
    if (name.isEmpty())
        return;
    // An empty model number does not stop the addition; it goes to the store as it is.
    const QString model = m_ui.chooseModel(m_store.list(m_module));
    const StoreResult result = m_store.add(m_module, name, model);
    report(result);
    if (!result.ok())
        return;
    // The new row is in m_rows only after the reload, so the selection has to follow it. The
    // designer then opens at once on the new template.
    IniForm();
    selectReport(result.newReportNo);
    openDesigner(result.newReportNo, name);
}

void TfrmReportDesign::suitbEditClick()
{
    const TemplateRow* row = current();
    if (!row || row->reportName.isEmpty())
        return;
    // The refusal is made up here without asking the store, and takes the same way to the operator
    // as the store's own failures.
    if (row->isDefault) {
        report({StoreResult::Outcome::DefaultCannotChange, {}, {}});
        return;
    }
    openDesigner(row->reportNo, row->reportName);
}

void TfrmReportDesign::suitbPrintClick()
{
    const TemplateRow* row = current();
    if (!row)
        return;
    if (row->isDefault) {
        report({StoreResult::Outcome::DefaultCannotRename, {}, {}});
        return;
    }
    // The reload below replaces the rows behind `row`, so the number is copied while the pointer
    // still holds; it finds the template again under its new name.
    const QString reportNo = row->reportNo;
    const QString name = m_ui.askNewName(row->reportName);
    if (name.isEmpty())
        return;
    // The reload follows a failed rename too, so the grid shows what the store holds.
    report(m_store.rename(reportNo, name));
    IniForm();
    selectReport(reportNo);
}

void TfrmReportDesign::suitbDeleteOrderClick()
{
    const TemplateRow* row = current();
    if (!row)
        return;
    if (row->isDefault) {
        report({StoreResult::Outcome::DefaultCannotDelete, {}, {}});
        return;
    }
    // Copied before the question is asked, so the deletion does not depend on `row` still being
    // valid afterwards.
    const QString reportNo = row->reportNo;
    if (!m_ui.askYesNo(translated("您确实要删除吗？")))
        return;
    report(m_store.remove(reportNo));
    // IniForm still reads the deleted number from the old rows. The new list lacks it, so the
    // selection moves to the first row, or to none if the list is now empty.
    IniForm();
}

void TfrmReportDesign::suitbSaveClick()
{
    const TemplateRow* row = current();
    if (!row)
        return;
    // Default templates pass here, unlike in edit, rename and delete, because an export leaves the
    // template as it is.
    const QString reportNo = row->reportNo;
    const QString path = m_ui.saveFileName(row->reportName, translated(ReportTemplateStore::fileFilter));
    if (path.isEmpty())
        return;
    const StoreResult result = m_store.exportFile(reportNo, path);
    // report() says nothing on success, so the confirmation is shown here.
    if (result.ok())
        m_ui.showInfo(translated("导出成功") + translated("！"));
    else
        report(result);
}

void TfrmReportDesign::suitbQueryClick()
{
    const QString path = m_ui.openFileName(translated(ReportTemplateStore::fileFilter));
    if (path.isEmpty())
        return;
    const StoreResult result = m_store.importFile(m_module, path);
    report(result);
    // The list is reloaded whatever the outcome, but the new number is used only after a
    // successful import.
    IniForm();
    if (result.ok())
        selectReport(result.newReportNo);
}

void TfrmReportDesign::bQuitExecute()
{
    accept();
}

void runTemplateManager(ReportTemplateStore& store, const QString& moduleNo, const report::ReportInput& data, ReportDesignUi& ui,
                        const TfrmReportDesign::Translate& translate, const std::function<void()>& rebuildPrintMenu, QWidget* owner)
{
    {
        // The inner scope destroys the manager before the menu is rebuilt. The result of exec() is
        // not looked at, so the rebuild follows however the dialog was closed.
        TfrmReportDesign manager(store, moduleNo, data, ui, translate, owner);
        manager.exec();
    }
    if (rebuildPrintMenu)
        rebuildPrintMenu();
}

// ---- standard dialogs -------------------------------------------------------------------------

WidgetReportDesignUi::WidgetReportDesignUi(QWidget* parent, const report::ReportEngine& engine, std::function<QString(const QString&)> translate)
    : m_parent(parent), m_engine(engine), m_translate(translate ? std::move(translate) : [](const QString& s) { return s; })
{
}

QString WidgetReportDesignUi::askTemplateName()
{
    // Cancelling returns an empty string at once, while a blank name brings a message and the
    // question again. A name that is returned is therefore trimmed and not empty.
    for (;;) {
        bool ok = false;
        const QString name = QInputDialog::getText(m_parent, m_translate(QStringLiteral("报表名称")), m_translate(QStringLiteral("报表名称")),
                                                   QLineEdit::Normal, {}, &ok).trimmed();
        if (!ok)
            return {};
        if (!name.isEmpty())
            return name;
        showInfo(JoinPhrases({m_translate(QStringLiteral("【")), m_translate(QStringLiteral("名称")), m_translate(QStringLiteral("】")),
                              m_translate(QStringLiteral("不能为空"))}));
    }
}

QString WidgetReportDesignUi::chooseModel(const std::vector<TemplateRow>& rows)
{
    // With no rows to choose from, no dialog appears and the answer is the same as for a cancelled
    // one.
    if (rows.empty())
        return {};
    QDialog dialog(m_parent);
    dialog.setWindowTitle(m_translate(QStringLiteral("选择模板")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (const TemplateRow& row : rows) {
        // Giving the list as parent also appends the item. The visible text is the name with an
        // optional mark, so the report number travels separately under UserRole.
        auto* item = new QListWidgetItem(row.reportName + (row.isDefault ? QStringLiteral(" (") + m_translate(QStringLiteral("是否系统默认")) + QStringLiteral(")") : QString()), list);
        item->setData(Qt::UserRole, row.reportNo);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // OK without a current item counts as no choice, like Cancel.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return {};
    return list->currentItem()->data(Qt::UserRole).toString();
}

QString WidgetReportDesignUi::askNewName(const QString& current)
{
    bool ok = false;
    const QString name = QInputDialog::getText(m_parent, QString(), m_translate(QStringLiteral("报表名称：")), QLineEdit::Normal, current, &ok);
    // A cancelled dialog and an emptied field both give an empty string, and the caller treats
    // them alike.
    return ok ? name : QString();
}

bool WidgetReportDesignUi::askYesNo(const QString& question)
{
    // Any answer but Yes, closing the box included, counts as no.
    return QMessageBox::question(m_parent, QString(), question) == QMessageBox::Yes;
}

void WidgetReportDesignUi::showInfo(const QString& text)
{
    QMessageBox::information(m_parent, QString(), text);
}

QString WidgetReportDesignUi::openFileName(const QString& filter)
{
    return QFileDialog::getOpenFileName(m_parent, QString(), QString(), qtFilter(filter));
}

QString WidgetReportDesignUi::saveFileName(const QString& proposedName, const QString& filter)
{
    // Qt takes the proposed name as the starting path, so a bare name is offered as the file name.
    return QFileDialog::getSaveFileName(m_parent, QString(), proposedName, qtFilter(filter));
}

void WidgetReportDesignUi::design(const QByteArray& templateBytes, const QString& name, const report::ReportInput& data,
                                  const std::function<bool(const QByteArray&)>& save)
{
    QString why;
    // Bytes that cannot be read as a template end here with the reason shown; the designer does
    // not open and `save` is not called.
    auto loaded = report::ReportTemplate::fromBytes(templateBytes, &why);
    if (!loaded) {
        showInfo(m_translate(why));
        return;
    }
    // The caller's data is const, so the title of this template goes into a copy.
    report::ReportInput input = data;
    input.title = name;
    report::ReportDesigner designer(std::move(*loaded), input, m_engine, m_parent);
    designer.setSaveHandler(save);
    // exec() returns only once the designer is closed, so the captured `this` outlives the
    // question.
    designer.setCloseQuestion([this] { return askYesNo(m_translate(QStringLiteral("数据没有保存，确实要退出吗？"))); });
    designer.exec();
}

} // namespace lumora::reports
