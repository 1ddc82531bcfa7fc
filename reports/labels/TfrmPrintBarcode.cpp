/*
 * Runs the label dialog around one list, QryShow: picked goods are added to it, and the output
 * buttons read from it. Printing and the workbook export first expand it into one row per label,
 * in dtsPrint and dsPrint, while the label files and the scale file are written from QryShow
 * itself. Each output first calls commitPendingInput and checkBrowseMode, so that it works on the
 * list as it stands after them. Errors are shown to the operator here; the helpers only report
 * them.
 */
#include "reports/labels/TfrmPrintBarcode.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/export/ExportToExcel.h"
#include "framework/export/GridExportSource.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "framework/lookups/Lookups.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "reports/labels/LabelList.h"
#include "reports/labels/ScaleExport.h"
#include "reports/labels/TfrmOutChengType.h"

namespace lumora::reports {

namespace {

// Creates a button, names it and appends it to the row, so the order of the calls is the order on
// screen. The caption must be UTF-8 and the name Latin-1, as they are converted that way.
QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}

QString ExportFailed()
{
    return JoinPhrases({Translate("导出"), Translate("失败"), Translate("！")});
}

} // namespace

TfrmPrintBarcode::TfrmPrintBarcode(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmPrintBarcode"));
    setWindowTitle(QString::fromUtf8("条码打印"));
    QryShow.setObjectName(QStringLiteral("QryShow"));
    dtsPrint.setObjectName(QStringLiteral("dtsPrint"));
    dsPrint.setObjectName(QStringLiteral("dsPrint"));
    // The inherited print data source is pointed at the expanded labels, not at QryShow.
    // PrintMenuClick must therefore fill dtsPrint before it calls the base class.
    frDBDataSet1 = &dtsPrint;

    auto* layout = new QVBoxLayout(this);
    m_listModel = new grid::DataSetModel(&QryShow, this);
    m_listModel->setColumns({metadata::MakeColumn(QStringLiteral("GoodsCode"), Translate("商品编号"), 90),
                             metadata::MakeColumn(QStringLiteral("GoodsName"), Translate("商品名称"), 160),
                             metadata::MakeColumn(QStringLiteral("BarCode"), Translate("条形码"), 120, true, true),
                             metadata::MakeColumn(QStringLiteral("BaseUnit"), Translate("基本单位"), 70, true, true),
                             metadata::MakeColumn(QStringLiteral("Model"), Translate("规格"), 80, true, true),
                             metadata::MakeColumn(QStringLiteral("Num"), Translate("打印数"), 60),
                             metadata::MakeColumn(QStringLiteral("BRefPrice"), Translate("参考进价"), 90),
                             metadata::MakeColumn(QStringLiteral("SRefPrice"), Translate("参考销价"), 90)});
    DBGridEh1 = new grid::DataGridView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSetModel(m_listModel);
    layout->addWidget(DBGridEh1);

    // Holds the workbook rows of an export; never shown.
    m_exportModel = new grid::DataSetModel(&dsPrint, this);
    DBGridEh2 = new grid::DataGridView(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSetModel(m_exportModel);
    DBGridEh2->hide();

    auto* bottom = new QHBoxLayout;
    suiEdtGoods = new QLineEdit(this);
    suiEdtGoods->setObjectName(QStringLiteral("suiEdtGoods"));
    suiEdtGoods->setToolTip(QString::fromUtf8("输入编号或名称按回车"));
    suiEdtGoods->setPlaceholderText(Translate("输入编号或名称按回车"));
    suiEdtGoods->setMinimumWidth(240);
    bottom->addWidget(suiEdtGoods);
    suiButton4 = button(this, bottom, "suiButton4", "选商品");
    suiButton1 = button(this, bottom, "suiButton1", "导出");
    suiButton5 = button(this, bottom, "suiButton5", "导出打印");
    suibtPrint = button(this, bottom, "suibtPrint", "打印");
    // This button gets no clicked connection below: a QPushButton with a menu opens the menu when
    // pressed.
    suibtPrint->setMenu(suiPrintMenu);
    suiButton2 = button(this, bottom, "suiButton2", "删除行");
    suiButton6 = button(this, bottom, "suiButton6", "导出电子称");
    suiButton3 = button(this, bottom, "suiButton3", "退出");
    layout->addLayout(bottom);

    connect(suiButton4, &QPushButton::clicked, this, &TfrmPrintBarcode::suiButton4Click);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmPrintBarcode::suiButton1Click);
    connect(suiButton5, &QPushButton::clicked, this, &TfrmPrintBarcode::suiButton5Click);
    connect(suiButton2, &QPushButton::clicked, this, &TfrmPrintBarcode::suiButton2Click);
    connect(suiButton6, &QPushButton::clicked, this, &TfrmPrintBarcode::suiButton6Click);
    connect(suiButton3, &QPushButton::clicked, this, &TfrmPrintBarcode::suiButton3Click);
    resize(1040, 460);
}

TfrmPrintBarcode::~TfrmPrintBarcode() = default;

// Resets the dialog to an empty start after the base class has set itself up. The counter goes
// back to 1 and is raised before use, so the first goods picked is added with number 2.
void TfrmPrintBarcode::IniForm()
{
    TfrmRootDialog::IniForm();
    m_additions = 1;
    strGoodsNo.clear();
    BuildPrintMenu();
    OpenLabelList(QryShow);
}

bool TfrmPrintBarcode::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Plain Enter counts only while the goods edit has the focus. Returning true reports the key
    // as handled and keeps it from the base class, which gets all other keys.
    if (enter && key->modifiers() == Qt::NoModifier && focused == suiEdtGoods) {
        suiButton4Click();
        return true;
    }
    return TfrmRootDialog::FormKeyDown(focused, key);
}

void TfrmPrintBarcode::suiButton4Click()
{
    commitPendingInput();
    data::DataSet goods;
    // A pick that yields nothing ends here, before the counter, the key or the list has changed.
    if (!lookups::PickGoods(context(), QStringLiteral("GoodsCode"), suiEdtGoods->text(), QString(), goods, this))
        return;
    strGoodsNo = goods.value(QStringLiteral("GoodsNo")).toString();
    // Raised before the add is tried, so an add that fails still uses up its number and the next
    // one gets a fresh one.
    ++m_additions;
    try {
        // The edit is cleared only after a row was added. If the add returns false or the database
        // throws, the typed text stays for another try.
        if (AddGoodsToLabelList(connection(), strGoodsNo, m_additions, QryShow))
            suiEdtGoods->clear();
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
    }
}

void TfrmPrintBarcode::suiButton2Click()
{
    QryShow.checkBrowseMode();
    // Both tests are needed: remove acts on the current row, and a list may hold rows without
    // having a current one.
    if (!QryShow.isEmpty() && QryShow.recNo() >= 0)
        QryShow.remove();
}

void TfrmPrintBarcode::suiButton1Click()
{
    commitPendingInput();
    QryShow.checkBrowseMode();
    if (QryShow.isEmpty()) {
        ShowInfo(Translate("没有可导出的数据"));
        return;
    }
    // Fills dsPrint anew for this export. The empty list has been turned away above, so the close
    // at the end matches each expansion.
    ExpandLabelRows(QryShow, dsPrint, LabelRowsFor::Workbook);
    // These columns and their order are what the workbook gets, since the export reads the model.
    // They differ from the grid on screen: the barcode comes first, and Num is left out because
    // the rows are already repeated per label.
    m_exportModel->setColumns({metadata::MakeColumn(QStringLiteral("BarCode"), Translate("条形码"), 120),
                               metadata::MakeColumn(QStringLiteral("GoodsCode"), Translate("商品编号"), 90),
                               metadata::MakeColumn(QStringLiteral("Model"), Translate("规格"), 80),
                               metadata::MakeColumn(QStringLiteral("BaseUnit"), Translate("基本单位"), 70),
                               metadata::MakeColumn(QStringLiteral("GoodsName"), Translate("商品名称"), 160),
                               metadata::MakeColumn(QStringLiteral("BRefPrice"), Translate("参考进价"), 90),
                               metadata::MakeColumn(QStringLiteral("SRefPrice"), Translate("参考销价"), 90)});
    // Without a dialog service the name is empty, just as when the operator cancels. The test
    // below is made on the result of WithExportEnding, so that function has to leave an empty name
    // empty.
    const QString fileName = gridexport::WithExportEnding(
        context().dialogs ? context().dialogs->saveFileName(this, Translate("导出文件"), QStringLiteral("Excel files (*.xlsx)"), {},
                                                            QStringLiteral("xlsx"))
                          : QString());
    if (!fileName.isEmpty()) {
        const gridexport::GridExportSource source(*m_exportModel);
        const gridexport::ExportOutcome outcome = gridexport::ExportGridToExcel(source, fileName, Translate("条码打印"));
        // Why, in the screen's language, as the lists' export says it; the writer's words in the detail.
        if (!outcome.ok())
            ShowWarning(gridexport::ExportFailureTitle(outcome, fileName), outcome.error);
    }
    // Reached after a cancel, a failure and a success alike, so the expanded rows are not kept
    // once the export is over.
    dsPrint.close();
}

void TfrmPrintBarcode::suiButton5Click()
{
    commitPendingInput();
    QryShow.checkBrowseMode();
    // The folder is asked for before anything is written; a cancel or a missing dialog service
    // gives an empty name and ends without a message.
    const QString folder = context().dialogs ? context().dialogs->folderName(this, Translate("导出打印")) : QString();
    if (folder.isEmpty())
        return;
    const LabelFilesResult result = WriteLabelPrintFiles(folder, QryShow);
    if (!result.ok) {
        ShowWarning(ExportFailed(), result.error);
        return;
    }
    ShowInfo(Translate("已导出的数量") + QString::fromUtf8("：") + QString::number(result.written));
}

void TfrmPrintBarcode::suiButton6Click()
{
    commitPendingInput();
    QryShow.checkBrowseMode();
    // The codes are checked before the maker is asked for, so the operator makes no choices for a
    // list that cannot go.
    const ScaleCodeCheck check = ValidateScaleCodes(QryShow);
    if (!check.ok) {
        if (!check.message.isEmpty())
            ShowInfo(check.message);
        return;
    }
    ScaleMaker maker;
    {
        // The block destroys the dialog before the save dialog opens; the maker is copied out of
        // it first.
        TfrmOutChengType choice(context(), this);
        choice.exec();
        maker = choice.chosenMaker();
    }
    const ScaleFormat& format = FormatOf(maker);
    // Tested before a file name is asked for, so choosing Dahua ends with the reason and no file
    // is touched.
    if (!format.hasRecords) {
        ShowWarning(ExportFailed(), NoRecordFormatReason(maker));
        return;
    }
    const QString fileName = context().dialogs
        ? context().dialogs->saveFileName(this, Translate("保存导出文件"), format.filter, {}, format.suffix)
        : QString();
    if (fileName.isEmpty())
        return;
    // Passes the list itself, not expanded labels: three goods with ten labels each give three
    // records.
    const ScaleFileResult result = WriteScaleFile(maker, fileName, QryShow);
    if (!result.ok) {
        ShowWarning(ExportFailed(), result.error);
        return;
    }
    ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("电子秤数据"), QStringLiteral("】"), QStringLiteral("导出"), QStringLiteral("成功"),
                              QStringLiteral("！")}));
}

void TfrmPrintBarcode::suiButton3Click()
{
    close();
}

void TfrmPrintBarcode::PrintMenuClick(QAction* item)
{
    commitPendingInput();
    QryShow.checkBrowseMode();
    // The labels are rebuilt at each print, so changes made to the list since the last one are
    // included. The emptiness test looks at the expanded rows, as those are what gets printed.
    ExpandLabelRows(QryShow, dtsPrint, LabelRowsFor::Print);
    if (dtsPrint.isEmpty())
        return;
    // Lives until the function returns and so covers the base class's printing, which runs through
    // the rows of dtsPrint.
    const data::ControlsDisabled quiet(dtsPrint);
    TfrmRootDialog::PrintMenuClick(item);
}

} // namespace lumora::reports
