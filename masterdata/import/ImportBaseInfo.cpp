#include "masterdata/import/ImportBaseInfo.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "framework/windows/DialogService.h"
#include "masterdata/import/ImportTexts.h"

namespace lumora::masterdata {

namespace {

QLabel* pageTitle(QWidget* page, const QString& text)
{
    auto* label = new QLabel(text, page);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

} // namespace

TfrmImportBaseInfo::TfrmImportBaseInfo(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmImportBaseInfo"));
    setWindowTitle(u("基础资料导入"));
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = forms::Named<QStackedWidget>(this, "PageControl1");
    layout->addWidget(PageControl1);

    // Page 0: the kind of source.
    QWidget* source = addPage("tsSource", u("选择数据源"));
    rgSourceType = forms::Named<QGroupBox>(source, "rgSourceType");
    rgSourceType->setTitle(u("选择数据源类型"));
    auto* kinds = new QVBoxLayout(rgSourceType);
    rbExcel = forms::Named<QRadioButton>(rgSourceType, "rbExcel");
    rbExcel->setText(u("Excel 表格"));
    rbAccess = forms::Named<QRadioButton>(rgSourceType, "rbAccess");
    rbAccess->setText(u("Access 数据库"));
    rbSqlServer = forms::Named<QRadioButton>(rgSourceType, "rbSqlServer");
    rbSqlServer->setText(u("SQL Server 数据库"));
    for (QRadioButton* b : {rbExcel, rbAccess, rbSqlServer})
        kinds->addWidget(b);
    rbExcel->setChecked(true);
    source->layout()->addWidget(rgSourceType);
    addButtons(source, false, true);

    // Page 1: a workbook.
    QWidget* excel = addPage("tsExcel", u("从Excel导入"));
    auto* excelRow = new QHBoxLayout;
    edtExcelPath = forms::NamedLineEdit(excel, "edtExcelPath");
    btSelectExcelPath = forms::NamedButton(excel, "btSelectExcelPath", "...");
    excelRow->addWidget(new QLabel(u("文件"), excel));
    excelRow->addWidget(edtExcelPath, 1);
    excelRow->addWidget(btSelectExcelPath);
    static_cast<QVBoxLayout*>(excel->layout())->addLayout(excelRow);
    addButtons(excel, true, true);
    connect(btSelectExcelPath, &QPushButton::clicked, this, &TfrmImportBaseInfo::btSelectExcelPathClick);

    // Page 2: an Access database.
    QWidget* access = addPage("tsAccess", u("从Access导入"));
    auto* accessForm = new QFormLayout;
    auto* accessRow = new QHBoxLayout;
    edtAccessPath = forms::NamedLineEdit(access, "edtAccessPath");
    btSelectFile = forms::NamedButton(access, "btSelectFile", "...");
    accessRow->addWidget(edtAccessPath, 1);
    accessRow->addWidget(btSelectFile);
    edtAccessPassword = forms::NamedLineEdit(access, "edtAccessPassword", true);
    accessForm->addRow(u("文件"), accessRow);
    accessForm->addRow(u("密码"), edtAccessPassword);
    static_cast<QVBoxLayout*>(access->layout())->addLayout(accessForm);
    addButtons(access, true, true);
    connect(btSelectFile, &QPushButton::clicked, this, &TfrmImportBaseInfo::btSelectFileClick);

    // Page 3: a SQL Server database.
    QWidget* server = addPage("tsSqlServer", u("从SQL Server 导入"));
    auto* serverForm = new QFormLayout;
    edtSeverNAme = forms::NamedLineEdit(server, "edtSeverNAme");
    edtSeverNAme->setText(QStringLiteral("."));
    edtUser = forms::NamedLineEdit(server, "edtUser");
    edtUser->setText(QStringLiteral("sa"));
    edtPassword = forms::NamedLineEdit(server, "edtPassword", true);
    cmbDataBaseName = forms::Named<QComboBox>(server, "cmbDataBaseName");
    cmbDataBaseName->setEditable(true);
    serverForm->addRow(u("服务器名"), edtSeverNAme);
    serverForm->addRow(u("用户名"), edtUser);
    serverForm->addRow(u("密码"), edtPassword);
    serverForm->addRow(u("数据库名"), cmbDataBaseName);
    static_cast<QVBoxLayout*>(server->layout())->addLayout(serverForm);
    addButtons(server, true, true);

    // Page 4: table, destination, mapping and result.
    QWidget* fields = addPage("tsFields", u("选择字段"));
    auto* tables = new QFormLayout;
    cmbOrignTable = forms::Named<QComboBox>(fields, "cmbOrignTable");
    cmAimbable = forms::Named<QComboBox>(fields, "cmAimbable");
    for (const ImportDestination& d : ImportDestinations())
        cmAimbable->addItem(d.item, d.item);
    tables->addRow(u("源数据表"), cmbOrignTable);
    tables->addRow(u("目的数据表"), cmAimbable);
    static_cast<QVBoxLayout*>(fields->layout())->addLayout(tables);
    dbgFiedls = forms::Named<QTableWidget>(fields, "dbgFiedls");
    dbgFiedls->setColumnCount(2);
    dbgFiedls->setHorizontalHeaderLabels({u("源字段名"), u("目的字段名")});
    dbgFiedls->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dbgFiedls->verticalHeader()->setDefaultSectionSize(24);
    fields->layout()->addWidget(dbgFiedls);
    fields->layout()->addWidget(new QLabel(u("导入结果"), fields));
    memMSG = forms::NamedMemo(fields, "memMSG");
    memMSG->setReadOnly(true);
    fields->layout()->addWidget(memMSG);
    auto* importRow = new QHBoxLayout;
    importRow->addStretch();
    suibtBeginImport = forms::NamedButton(fields, "suibtBeginImport", "开始导入");
    importRow->addWidget(suibtBeginImport);
    static_cast<QVBoxLayout*>(fields->layout())->addLayout(importRow);
    addButtons(fields, true, false);
    connect(suibtBeginImport, &QPushButton::clicked, this, &TfrmImportBaseInfo::suibtBeginImportClick);
    connect(cmbOrignTable, &QComboBox::activated, this, &TfrmImportBaseInfo::cmbOrignTableChange);
    connect(cmAimbable, &QComboBox::activated, this, &TfrmImportBaseInfo::cmAimbableChange);

    showPage(PageSource);
}

TfrmImportBaseInfo::~TfrmImportBaseInfo() = default;

QWidget* TfrmImportBaseInfo::addPage(const char* name, const QString& title)
{
    auto* page = forms::Named<QWidget>(PageControl1, name);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(page, title));
    PageControl1->addWidget(page);
    return page;
}

void TfrmImportBaseInfo::addButtons(QWidget* page, bool back, bool next)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    const QByteArray suffix = page->objectName().mid(2).toLatin1();
    if (back) {
        auto* b = forms::NamedButton(page, QByteArray("suibtPre" + suffix).constData(), "上一步");
        connect(b, &QPushButton::clicked, this, &TfrmImportBaseInfo::suibtSqlServerPreClick);
        row->addWidget(b);
    }
    if (next) {
        auto* b = forms::NamedButton(page, QByteArray("suibtNext" + suffix).constData(), "下一步");
        connect(b, &QPushButton::clicked, this, &TfrmImportBaseInfo::suibtSourceNextClick);
        row->addWidget(b);
    }
    auto* cancel = forms::NamedButton(page, QByteArray("suibtCancel" + suffix).constData(), "取消");
    connect(cancel, &QPushButton::clicked, this, &TfrmImportBaseInfo::suibtSourceCancelClick);
    row->addWidget(cancel);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // The field page's grid and memo take the height; the other pages keep their entries on top.
    if (page->objectName() != QLatin1String("tsFields"))
        layout->addStretch();
    layout->addLayout(row);
}

void TfrmImportBaseInfo::FormShow()
{
    TfrmRootDialog::FormShow();
    if (OpNoViewRight)
        return;
    TranslateComboBoxKeys(cmAimbable);
    cmAimbable->setCurrentIndex(cmAimbable->findData(u("商品资料")));
    cmAimbableChange();
}

int TfrmImportBaseInfo::currentPage() const
{
    return PageControl1->currentIndex();
}

void TfrmImportBaseInfo::showPage(int page)
{
    PageControl1->setCurrentIndex(page);
}

void TfrmImportBaseInfo::suibtSourceNextClick()
{
    if (currentPage() == PageSource) {
        showPage(rbAccess->isChecked() ? PageAccess : rbSqlServer->isChecked() ? PageSqlServer : PageExcel);
        return;
    }
    if (!CheckSourcePage() || !OpenSourceConnection())
        return;
    showPage(PageFields);
    cmAimbableChange();
}

void TfrmImportBaseInfo::suibtSqlServerPreClick()
{
    showPage(PageSource);
}

void TfrmImportBaseInfo::suibtSourceCancelClick()
{
    close();
}

void TfrmImportBaseInfo::btSelectExcelPathClick()
{
    if (!context().dialogs)
        return;
    const QString file = context().dialogs->openFileName(this, Translate("文件"),
                                                         QStringLiteral("EXCEL ") + Translate("文件") + QStringLiteral(" (*.xls *.xlsx);;")
                                                             + Translate("所有文件") + QStringLiteral(" (*.*)"));
    if (!file.isEmpty())
        edtExcelPath->setText(file);
}

void TfrmImportBaseInfo::btSelectFileClick()
{
    if (!context().dialogs)
        return;
    const QString file = context().dialogs->openFileName(this, Translate("文件"),
                                                         QStringLiteral("Access ") + Translate("文件") + QStringLiteral(" (*.mdb);;")
                                                             + Translate("所有文件") + QStringLiteral(" (*.*)"));
    if (!file.isEmpty())
        edtAccessPath->setText(file);
}

bool TfrmImportBaseInfo::CheckSourcePage()
{
    switch (currentPage()) {
    case PageExcel: {
        const QString path = edtExcelPath->text();
        if (path.isEmpty()) {
            ShowInfo(JoinPhrases({Translate("请选择"), Translate("【") + QStringLiteral("Execl ") + Translate("文件") + Translate("】")}));
            return false;
        }
        if (!QFileInfo::exists(path)) {
            ShowError(JoinPhrases({bracketed(path), Translate("不存在")}) + Translate("！"));
            return false;
        }
        return true;
    }
    case PageAccess: {
        const QString path = edtAccessPath->text();
        if (path.isEmpty()) {
            ShowInfo(JoinPhrases({Translate("请选择"), Translate("【") + QStringLiteral("Access ") + Translate("文件") + Translate("】")}));
            return false;
        }
        if (!QFileInfo::exists(path)) {
            ShowError(JoinPhrases({bracketed(path), Translate("不存在"), Translate("！"), Translate("请检查")}) + QStringLiteral("."));
            return false;
        }
        return true;
    }
    case PageSqlServer:
        if (edtSeverNAme->text().isEmpty()) {
            ShowInfo(JoinPhrases({Translate("请选择"), bracketed(Translate("服务器名"))}));
            return false;
        }
        if (edtUser->text().isEmpty()) {
            ShowInfo(JoinPhrases({bracketed(Translate("用户名")), Translate("不能为空")}));
            return false;
        }
        if (cmbDataBaseName->currentText().isEmpty()) {
            ShowInfo(JoinPhrases({bracketed(Translate("数据库名")), Translate("不能为空")}));
            return false;
        }
        return true;
    default:
        return true;
    }
}

void TfrmImportBaseInfo::SetExcelConnection()
{
    const QString path = edtExcelPath->text();
    m_openSource = [path] { return OpenWorkbookSource(path); };
}

void TfrmImportBaseInfo::SetAccessConnection()
{
    const QString path = edtAccessPath->text();
    m_openSource = [path] { return OpenAccessSource(path); };
}

bool TfrmImportBaseInfo::SetSqlServerConnection()
{
    if (cmbDataBaseName->currentText().trimmed().isEmpty()) {
        ShowError(JoinPhrases({bracketed(Translate("数据库名称")), Translate("不能为空")}));
        return false;
    }
    const SqlServerLogin login{edtSeverNAme->text(), edtUser->text(), edtPassword->text(), cmbDataBaseName->currentText().trimmed()};
    m_openSource = [login] { return OpenSqlServerSource(login); };
    return true;
}

bool TfrmImportBaseInfo::OpenSourceConnection()
{
    m_source.reset();
    switch (currentPage()) {
    case PageExcel:
        SetExcelConnection();
        break;
    case PageAccess:
        SetAccessConnection();
        break;
    case PageSqlServer:
        if (!SetSqlServerConnection())
            return false;
        break;
    default:
        break;
    }
    if (!m_openSource)
        return false;
    QStringList tables;
    try {
        m_source = m_openSource();
        tables = m_source->tables();
    } catch (const SourceError& e) {
        m_source.reset();
        ShowError(e.text());
        return false;
    }
    cmbOrignTable->clear();
    cmbOrignTable->addItems(tables);
    cmbOrignTable->setCurrentIndex(-1);
    dbgFiedls->setRowCount(0);
    return true;
}

void TfrmImportBaseInfo::cmAimbableChange()
{
    m_destination = FindImportDestination(cmAimbable->currentData().toString());
    if (!m_destination)
        return;
    strDesVTableID = m_destination->dataNo;
    strDesTableName = m_destination->table;
    strKeyField = m_destination->keyField;
    strHintFieldName = m_destination->nameField;
    m_fields = context().connection ? DestinationFields(connection(), strDesVTableID) : std::vector<DestinationField>();
    const std::vector<FieldPair> pairs = mapping();
    for (int row = 0; row < dbgFiedls->rowCount(); ++row)
        fillDestinationCombo(row, pairs[std::size_t(row)].destination);
}

void TfrmImportBaseInfo::fillDestinationCombo(int row, const QString& field)
{
    auto* combo = qobject_cast<QComboBox*>(dbgFiedls->cellWidget(row, 1));
    if (!combo) {
        combo = new QComboBox(dbgFiedls);
        combo->setObjectName(QStringLiteral("cmbDField%1").arg(row));
        dbgFiedls->setCellWidget(row, 1, combo);
    }
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(QString(), QString());
    for (const DestinationField& f : m_fields)
        combo->addItem(Translate(f.caption), f.field);
    int index = combo->findData(field);
    // A field of another destination chosen earlier stays until the operator changes it.
    if (index < 0 && !field.isEmpty()) {
        combo->addItem(field, field);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(qMax(0, index));
}

void TfrmImportBaseInfo::cmbOrignTableChange()
{
    if (!m_source || cmbOrignTable->currentText().isEmpty())
        return;
    QStringList columns;
    try {
        columns = m_source->columns(cmbOrignTable->currentText());
    } catch (const SourceError& e) {
        ShowError(e.text());
        return;
    }
    const std::vector<FieldPair> pairs = AutoMapFields(columns, m_fields);
    dbgFiedls->setRowCount(0);
    dbgFiedls->setRowCount(int(pairs.size()));
    for (int row = 0; row < int(pairs.size()); ++row) {
        auto* item = new QTableWidgetItem(pairs[std::size_t(row)].source);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        dbgFiedls->setItem(row, 0, item);
        fillDestinationCombo(row, pairs[std::size_t(row)].destination);
    }
}

std::vector<FieldPair> TfrmImportBaseInfo::mapping() const
{
    std::vector<FieldPair> pairs;
    for (int row = 0; row < dbgFiedls->rowCount(); ++row) {
        const QTableWidgetItem* item = dbgFiedls->item(row, 0);
        const auto* combo = qobject_cast<QComboBox*>(dbgFiedls->cellWidget(row, 1));
        pairs.push_back({item ? item->text() : QString(), combo ? combo->currentData().toString() : QString()});
    }
    return pairs;
}

void TfrmImportBaseInfo::setDestinationField(int row, const QString& field)
{
    auto* combo = qobject_cast<QComboBox*>(dbgFiedls->cellWidget(row, 1));
    if (combo)
        combo->setCurrentIndex(qMax(0, combo->findData(field)));
}

void TfrmImportBaseInfo::suibtBeginImportClick()
{
    const std::vector<FieldPair> pairs = mapping();
    if (!m_destination || !m_source || CollectFieldMap(pairs).empty())
        return;
    memMSG->clear();
    BaseInfoImport import(connection(), context().AccountOptions, *m_destination);
    const QString missing = import.checkRequired(CollectFieldMap(pairs));
    SourceRows rows;
    if (missing.isEmpty()) {
        try {
            rows = m_source->rows(cmbOrignTable->currentText());
        } catch (const SourceError& e) {
            ShowError(e.text());
            return;
        }
    }
    const ImportOutcome outcome = import.run(rows, pairs, [this](const QString& line) { memMSG->appendPlainText(line); });
    if (!missing.isEmpty()) {
        ShowInfo(missing);
        return;
    }
    if (outcome.imported > 0) {
        AnnounceChange(m_destination->table);
        if (m_destination->category)
            AnnounceChange(m_destination->category->table);
    }
}

} // namespace lumora::masterdata
