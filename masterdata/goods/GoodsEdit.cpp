/*
 * Builds the goods dialog and carries one goods item from the database to the screen and back.
 * IniForm fills the brand list, runs the base form's part, then loads stock, components and
 * picture; the handlers afterwards change dtsBaseInfo, dtsGoodsCombine or the shown picture in
 * memory. Saving starts in suibtSaveClick, which commits open input before the base form takes
 * over; CheckInput judges the input, SaveData tidies the goods row and SaveDetails writes
 * components and picture. The methods share intEdit: 1 is a new goods, 2 a stored one being
 * edited, 3 blocks changes.
 */
#include "masterdata/goods/GoodsEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "framework/windows/DialogService.h"
#include "masterdata/categories/RegisterCategoryWindows.h"
#include "masterdata/goods/BarcodeLibrary.h"
#include "masterdata/goods/BillOfMaterials.h"
#include "masterdata/goods/BomLineEditor.h"
#include "masterdata/pickers/TfrmSelectGoods.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

namespace {

const QString kGoods = QStringLiteral("JBGoods");

bool quantityGiven(const QVariant& quantity)
{
    return !quantity.isNull() && quantity.toString().trimmed() != QString() && quantity.toDouble() != 0;
}

// 【…】, or […] on an English screen.
QString bracketed(const QString& text)
{
    return Translate("【") + text + Translate("】");
}

} // namespace

// Checks the base unit first, so a small or big unit without a base unit is reported even when its
// quantity is missing too. With base "pc", small "box" and quantity 10 the small pair passes;
// "box" with a Null quantity gives QuantityMissing, and so does a quantity of 10 with no small
// unit. A unit made of spaces counts as none.
GoodsUnitCheck CheckGoodsUnits(const QString& baseUnit, const QString& smallUnit, const QVariant& smallUnitQty,
                               const QString& bigUnit, const QVariant& bigUnitQty)
{
    const bool small = !smallUnit.trimmed().isEmpty();
    const bool big = !bigUnit.trimmed().isEmpty();
    if ((small || big) && baseUnit.trimmed().isEmpty())
        return GoodsUnitCheck::BaseUnitMissing;
    // A unit needs a positive quantity to convert into base units; a quantity needs its unit.
    const auto pairOk = [](bool unit, const QVariant& quantity) {
        // With a unit, 0 fails as not given and -3 fails the sign test. Without a unit, 0 and Null
        // pass, while -3 fails because it counts as given.
        return unit ? quantityGiven(quantity) && quantity.toDouble() > 0 : !quantityGiven(quantity);
    };
    if (!pairOk(small, smallUnitQty) || !pairOk(big, bigUnitQty))
        return GoodsUnitCheck::QuantityMissing;
    return GoodsUnitCheck::Ok;
}

// Looks for the barcode in two tables, and one hit in either is enough. ownGoodsNo keeps a goods
// being edited from colliding with its own JBGoods row.
bool BarCodeExists(db::Connection& connection, const QString& barcode, const QString& ownGoodsNo)
{
    // Goods may go without a main barcode, so an empty one is never reported as taken.
    if (barcode.isEmpty())
        return false;
    if (connection.scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE BarCode = ? AND GoodsNo <> ?"),
                          {barcode, ownGoodsNo})
            .toInt()
        > 0)
        return true;
    // This count has no exclusion: a barcode listed here is taken whichever goods it belongs to.
    return connection.scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoodsBarCode WHERE BarCode = ?"), {barcode}).toInt() > 0;
}

// Builds the controls from top to bottom: code and name above the tabs, the tab pages, then the
// flags beside the buttons. Each control is created before it is bound or registered, and the
// dataset callbacks are set here so that they are in place before IniForm runs.
TfrmGoodsEdit::TfrmGoodsEdit(const forms::FormContext& context, GoodsEditFiles files, QWidget* owner)
    : TfrmRootSet(context, owner)
    , m_files(std::move(files))
{
    setObjectName(QStringLiteral("frmGoodsEdit"));
    setWindowTitle(QString::fromUtf8("商品资料编辑"));
    resize(640, 520);
    strTableName = kGoods;
    // SaveCombine and SavePicture also use this name to read the goods' number out of dtsBaseInfo.
    strTableKey = QStringLiteral("GoodsNo");
    auto* body = static_cast<QFormLayout*>(pnlBody->layout());

    auto* top = new QWidget(pnlBody);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* topLayout = new QFormLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    suidbGoodsCode = new QLineEdit(top);
    suidbGoodsCode->setObjectName(QStringLiteral("suidbGoodsCode"));
    suidbGoodsName = new QLineEdit(top);
    suidbGoodsName->setObjectName(QStringLiteral("suidbGoodsName"));
    topLayout->addRow(QString::fromUtf8("商品编号"), suidbGoodsCode);
    topLayout->addRow(QString::fromUtf8("商品名称"), suidbGoodsName);
    for (QLineEdit* edit : {suidbGoodsCode, suidbGoodsName}) {
        addDataControl(edit);
    }
    dsBaseInfo->bind(suidbGoodsCode, QStringLiteral("GoodsCode"));
    dsBaseInfo->bind(suidbGoodsName, QStringLiteral("GoodsName"));
    body->addRow(top);

    suipage1 = new QTabWidget(pnlBody);
    suipage1->setObjectName(QStringLiteral("suipage1"));
    body->addRow(suipage1);
    // Gives each sheet an empty grid layout at once. addPageEdit and the casts further down rely
    // on it, because static_cast does not check the layout's type.
    const auto page = [this](const char* name, const char* caption) {
        auto* sheet = new QWidget(suipage1);
        sheet->setObjectName(QLatin1String(name));
        new QGridLayout(sheet);
        suipage1->addTab(sheet, QString::fromUtf8(caption));
        return sheet;
    };
    // Tabs stand in the order of these calls, not of the numbers in their names. Later code finds
    // a page through indexOf or the widget itself, so the order can change without breaking it.
    suiTabSheet1 = page("suiTabSheet1", "基本信息");
    suiTabSheet2 = page("suiTabSheet2", "其它价格");
    suiTabSheet5 = page("suiTabSheet5", "促销设置");
    suiTabSheet4 = page("suiTabSheet4", "其它信息");
    suiTabSheet3 = page("suiTabSheet3", "库存信息");
    suiTabSheet6 = page("suiTabSheet6", "商品组成");

    // General data.
    auto* typeRow = new QWidget(suiTabSheet1);
    auto* typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    suiGoodsType = new QLineEdit(typeRow);
    suiGoodsType->setObjectName(QStringLiteral("suiGoodsType"));
    suiGoodsType->setReadOnly(true);
    btGoodsType = new QPushButton(QStringLiteral("......."), typeRow);
    btGoodsType->setObjectName(QStringLiteral("btGoodsType"));
    btGoodsType->setAutoDefault(false);
    typeLayout->addWidget(suiGoodsType, 1);
    typeLayout->addWidget(btGoodsType);
    dsBaseInfo->bind(suiGoodsType, QStringLiteral("GoodsTypeName"));
    // The name must match GoodsTypeNo, so it can't be typed; btGoodsTypeClick sets both fields
    // together.
    dsBaseInfo->setControlReadOnly(suiGoodsType, true);
    addDataControl(btGoodsType);
    auto* grid1 = static_cast<QGridLayout*>(suiTabSheet1->layout());
    grid1->addWidget(new QLabel(QString::fromUtf8("商品类别"), suiTabSheet1), 0, 0);
    grid1->addWidget(typeRow, 0, 1);
    suidblkupBrand = new QComboBox(suiTabSheet1);
    suidblkupBrand->setObjectName(QStringLiteral("suidblkupBrand"));
    grid1->addWidget(new QLabel(QString::fromUtf8("品牌名称"), suiTabSheet1), 0, 2);
    grid1->addWidget(suidblkupBrand, 0, 3);
    dsBaseInfo->bind(suidblkupBrand, QStringLiteral("BrandNo"));
    addDataControl(suidblkupBrand);
    // "cells" counts the label and edit pairs placed so far, two to a row. Category and brand were
    // put into row 0 by hand, so counting goes on at 2 and the barcode lands at the start of row
    // 1. Without this it would be laid over the category.
    suiTabSheet1->setProperty("cells", 2);
    suidbBarCode = addPageEdit(suiTabSheet1, QString::fromUtf8("条码编号"), "suidbBarCode", QStringLiteral("BarCode"));
    suidbModel = addPageEdit(suiTabSheet1, QString::fromUtf8("型号规格"), "suidbModel", QStringLiteral("Model"));
    addPageEdit(suiTabSheet1, QString::fromUtf8("皮料种类"), "suidbClolor", QStringLiteral("Clolor"));
    addPageEdit(suiTabSheet1, QString::fromUtf8("重    量"), "suidbWeight", QStringLiteral("Weight"));
    addPageEdit(suiTabSheet1, QString::fromUtf8("产    地"), "suidbProduceArea", QStringLiteral("ProduceArea"));
    addPageEdit(suiTabSheet1, QString::fromUtf8("厂    家"), "suidbProduceName", QStringLiteral("ProduceName"));
    suidbBaseUnit = addPageEdit(suiTabSheet1, QString::fromUtf8("基本单位"), "suidbBaseUnit", QStringLiteral("BaseUnit"));
    // Skips one cell so that each unit shares a row with its quantity. The base unit took cell 8
    // and the count stood at 9; moving it to 10 puts the small unit and its quantity in row 5 and
    // the big pair in row 6.
    suiTabSheet1->setProperty("cells", suiTabSheet1->property("cells").toInt() + 1);
    suidbSmallUnit = addPageEdit(suiTabSheet1, QString::fromUtf8("小件单位"), "suidbSmallUnit", QStringLiteral("SmallUnit"));
    suidbSmallUnitQty = addPageEdit(suiTabSheet1, QString::fromUtf8("小件内装数"), "suidbSmallUnitQty", QStringLiteral("SmallUnitQty"));
    suidbSmallUnitQty->setToolTip(QString::fromUtf8("输入基本单位内装小件的数量"));
    suidbBigUnit = addPageEdit(suiTabSheet1, QString::fromUtf8("大件单位"), "suidbBigUnit", QStringLiteral("BigUnit"));
    suidbBigUnitQty = addPageEdit(suiTabSheet1, QString::fromUtf8("大件内装数"), "suidbBigUnitQty", QStringLiteral("BigUnitQty"));
    suidbBigUnitQty->setToolTip(QString::fromUtf8("输入大件单位内装基本单位数量"));
    addPageEdit(suiTabSheet1, QString::fromUtf8("参考进价"), "suidbBRefPrice", QStringLiteral("BRefPrice"));
    addPageEdit(suiTabSheet1, QString::fromUtf8("参考销价"), "suidbSRefPrice", QStringLiteral("SRefPrice"));
    addPageEdit(suiTabSheet1, QString::fromUtf8("备    注"), "suidbMemo", QStringLiteral("Memo"));
    // rowCount is the index of the first unused row; giving that row the stretch lets it take the
    // spare height and keeps the edits together at the top.
    grid1->setRowStretch(grid1->rowCount(), 1);

    // Other prices.
    addPageEdit(suiTabSheet2, QString::fromUtf8("最高进价"), "suidbMaxBPrice", QStringLiteral("MaxBPrice"));
    addPageEdit(suiTabSheet2, QString::fromUtf8("最低销价"), "suidbMinSPrice", QStringLiteral("MinSPrice"));
    // The two edits above fill row 0, so the purchase price of level n gets cell 2n and the sales
    // price cell 2n + 1: both stand in row n, purchase on the left.
    for (int level = 1; level <= 4; ++level) {
        const QString n = QString::number(level);
        // The pointer from qPrintable lives until this call ends, which is enough because
        // addPageEdit copies the name into the object name.
        addPageEdit(suiTabSheet2, QString::fromUtf8("进价级别 ") + n, qPrintable(QStringLiteral("suidbBPriceLevel") + n),
                    QStringLiteral("BPriceLevel") + n);
        addPageEdit(suiTabSheet2, QString::fromUtf8("销价级别 ") + n, qPrintable(QStringLiteral("suidbSPriceLevel") + n),
                    QStringLiteral("SPriceLevel") + n);
    }
    suidbCostPrice = addPageEdit(suiTabSheet2, QString::fromUtf8("成 本 价"), "suidbCostPrice", QStringLiteral("CostPrice"));
    dsBaseInfo->setControlReadOnly(suidbCostPrice, true);
    auto* grid2 = static_cast<QGridLayout*>(suiTabSheet2->layout());
    grid2->setRowStretch(grid2->rowCount(), 1);

    // Promotions: bound, never shown here.
    addPageEdit(suiTabSheet5, QString::fromUtf8("促销开始时间"), "suidbSBeginDate", QStringLiteral("SBeginDate"));
    addPageEdit(suiTabSheet5, QString::fromUtf8("促销结束时间"), "suidbSEndDate", QStringLiteral("SEndDate"));
    addPageEdit(suiTabSheet5, QString::fromUtf8("促销量"), "suidbSalesQty", QStringLiteral("SalesQty"));
    addPageEdit(suiTabSheet5, QString::fromUtf8("已促销数量"), "suidbFinishSaleQty", QStringLiteral("FinishSaleQty"));
    addPageEdit(suiTabSheet5, QString::fromUtf8("促销价"), "suidbSalesPrice", QStringLiteral("SalesPrice"));
    addPageEdit(suiTabSheet5, QString::fromUtf8("促销方式"), "suidbSalesType", QStringLiteral("SalesType"));

    // Other data: stock limits, prices per small and big unit, the picture.
    addPageEdit(suiTabSheet4, QString::fromUtf8("最高库存"), "suidbMaxStorage", QStringLiteral("MaxStorage"));
    addPageEdit(suiTabSheet4, QString::fromUtf8("最低库存"), "suidbMinStorage", QStringLiteral("MinStorage"));
    auto* grid4 = static_cast<QGridLayout*>(suiTabSheet4->layout());
    // The groups sit in row 1, each across two grid columns, under one label and edit pair of row
    // 0. Row 0 is full after the two stock limits: a third addPageEdit on this sheet would get
    // cell 2, which is row 1, and overlap the first group.
    const auto priceGroup = [this, grid4](const char* name, const char* caption, const char* buyName, const QString& buyField,
                                          const char* saleName, const QString& saleField, int column) {
        auto* group = new QGroupBox(QString::fromUtf8(caption), suiTabSheet4);
        group->setObjectName(QLatin1String(name));
        auto* form = new QFormLayout(group);
        for (const auto& [objectName, field, label] :
             {std::tuple{buyName, buyField, "参考进价"}, std::tuple{saleName, saleField, "参考销价"}}) {
            auto* edit = new QLineEdit(group);
            edit->setObjectName(QLatin1String(objectName));
            form->addRow(QString::fromUtf8(label), edit);
            dsBaseInfo->bind(edit, field);
            addDataControl(edit);
        }
        grid4->addWidget(group, 1, column, 1, 2);
    };
    priceGroup("GroupBox1", "小单位价格", "suidbSUBRefPrice", QStringLiteral("SUBRefPrice"), "suidbSUSRefPrice",
               QStringLiteral("SUSRefPrice"), 0);
    priceGroup("GroupBox2", "大单位价格", "suidbBUBRefPrice", QStringLiteral("BUBRefPrice"), "suidbBUSRefPrice",
               QStringLiteral("BUSRefPrice"), 2);
    Image1 = new QLabel(suiTabSheet4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(180, 150);
    Image1->setFrameShape(QFrame::StyledPanel);
    // The label stretches the picture to its fixed size of 180 by 150 without keeping the
    // proportions. The pixmap itself keeps its own size.
    Image1->setScaledContents(true);
    SpeedButton1 = new QPushButton(QString::fromUtf8("新增图片"), suiTabSheet4);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(QString::fromUtf8("删除图片"), suiTabSheet4);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);
    addDataControl(SpeedButton1);
    addDataControl(SpeedButton2);
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(SpeedButton1);
    pictureButtons->addWidget(SpeedButton2);
    pictureButtons->addStretch();
    grid4->addWidget(Image1, 2, 0, 1, 2);
    grid4->addLayout(pictureButtons, 2, 2);
    grid4->setRowStretch(3, 1);

    // Stock per warehouse, shown only.
    auto* stockLayout = static_cast<QGridLayout*>(suiTabSheet3->layout());
    dtsStore.setObjectName(QStringLiteral("dtsStore"));
    m_storeModel = new grid::DataSetModel(&dtsStore, this);
    m_storeModel->setColumns({metadata::MakeColumn(QStringLiteral("StoreCode"), Translate("仓库编号"), 90),
                              metadata::MakeColumn(QStringLiteral("StoreName"), Translate("仓库名称"), 150),
                              metadata::MakeColumn(QStringLiteral("Quantity"), Translate("库存数"), 90),
                              metadata::MakeColumn(QStringLiteral("LoseQty"), Translate("损坏数量"), 90),
                              metadata::MakeColumn(QStringLiteral("CostPrice"), Translate("成本价"), 90, false),
                              metadata::MakeColumn(QStringLiteral("Amount"), Translate("当前库存金额"), 100, false)});
    // Stock is read-only in every mode, unlike the component grid, whose state IniForm sets from
    // intEdit.
    m_storeModel->setReadOnly(true);
    dbgStore = new grid::DataGridView(suiTabSheet3);
    dbgStore->setObjectName(QStringLiteral("dbgStore"));
    dbgStore->setDataSetModel(m_storeModel);
    stockLayout->addWidget(dbgStore, 0, 0);

    // Kit components.
    auto* kitLayout = static_cast<QGridLayout*>(suiTabSheet6->layout());
    dtsGoodsCombine.setObjectName(QStringLiteral("dtsGoodsCombine"));
    m_combineModel = new grid::DataSetModel(&dtsGoodsCombine, this);
    const grid::ColumnSpec code = metadata::MakeColumn(QStringLiteral("GoodsCode"), Translate("商品编号"), 90, true, true);
    const grid::ColumnSpec name = metadata::MakeColumn(QStringLiteral("GoodsName"), Translate("商品名称"), 150, true, true);
    const grid::ColumnSpec model = metadata::MakeColumn(QStringLiteral("Model"), Translate("规格"), 90, true, true);
    const grid::ColumnSpec unit = metadata::MakeColumn(QStringLiteral("BaseUnit"), Translate("基本单位"), 70, true, true);
    m_combineModel->setColumns({code, name, model, unit, metadata::MakeColumn(QStringLiteral("Quantity"), Translate("数量"), 70),
                                metadata::MakeColumn(QStringLiteral("LoseRate"), Translate("损耗率(%)"), 80)});
    dbgGoodsCombine = new grid::DataGridView(suiTabSheet6);
    dbgGoodsCombine->setObjectName(QStringLiteral("dbgGoodsCombine"));
    dbgGoodsCombine->setDataSetModel(m_combineModel);
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid itself
    // would not see the double-clicks that eventFilter waits for.
    dbgGoodsCombine->viewport()->installEventFilter(this);
    N1 = new QAction(QString::fromUtf8("删除行"), dbgGoodsCombine);
    N1->setObjectName(QStringLiteral("N1"));
    dbgGoodsCombine->addAction(N1);
    // With this policy Qt builds the context menu from the grid's own actions, so adding N1 to the
    // grid is enough to show it there.
    dbgGoodsCombine->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(N1, &QAction::triggered, this, &TfrmGoodsEdit::N1Click);
    kitLayout->addWidget(dbgGoodsCombine, 0, 0);

    // Flags beside the base buttons.
    auto* bottom = static_cast<QHBoxLayout*>(pnlBottom->layout());
    // Insertion starts behind the first item of the button row. The index grows with each flag, so
    // the five boxes take places 1 to 5 in the order of the calls and push the remaining items to
    // the right.
    int at = 1;
    const auto flag = [&](const char* objectName, const char* caption, const QString& field) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), pnlBottom);
        box->setObjectName(QLatin1String(objectName));
        bottom->insertWidget(at++, box);
        dsBaseInfo->bind(box, field);
        return box;
    };
    suidbStopFlag = flag("suidbStopFlag", "停止", QStringLiteral("StopFlag"));
    suidbNewFlag = flag("suidbNewFlag", "新商品", QStringLiteral("NewFlag"));
    suidbStoreFlag = flag("suidbStoreFlag", "非存库商品", QStringLiteral("StoreFlag"));
    suidbDiscountFlag = flag("suidbDiscountFlag", "非折扣商品", QStringLiteral("DiscountFlag"));
    suidbCombine = flag("suidbCombine", "可拆分/组装", QStringLiteral("CombineFlag"));
    suichkContinue->setText(QString::fromUtf8("保留数据继续录入"));

    addRequired(suidbGoodsCode, QString::fromUtf8("商品编号"));
    addRequired(suidbGoodsName, QString::fromUtf8("商品名称"));
    setCodeControl(suidbGoodsCode);

    // A new row starts in the category handed to the dialog. An empty category number becomes Null
    // instead of empty text, as SaveData also does before storing. Columns the dataset lacks are
    // passed over.
    dtsBaseInfo.setAfterInsert([this](data::DataSet& rows) {
        if (data::Field* type = rows.findField(QStringLiteral("GoodsTypeNo")))
            type->setValue(strTypeNOValue.isEmpty() ? QVariant() : QVariant(strTypeNOValue));
        if (data::Field* typeName = rows.findField(QStringLiteral("GoodsTypeName")))
            typeName->setValue(strTypeNameValue);
    });
    // Runs after each opening of the dataset, so rows read again go through the cost price mask
    // for the current user too. A query without CostPrice is left as it is.
    dtsBaseInfo.setAfterOpen([this](data::DataSet& rows) {
        if (!rows.findField(QStringLiteral("CostPrice")))
            return;
        const forms::FormOperator& user = this->context().SessionUser;
        ApplyCostPriceMask(connection(), user.sessionUser(), rows,
                           QStringLiteral("CostPrice"));
    });

    connect(btGoodsType, &QPushButton::clicked, this, &TfrmGoodsEdit::btGoodsTypeClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmGoodsEdit::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmGoodsEdit::SpeedButton2Click);
    // clicked comes from the user's action and not from code that sets the box, so filling in a
    // loaded goods does not run the handler; IniForm sets the page's visibility for that case.
    connect(suidbCombine, &QCheckBox::clicked, this, &TfrmGoodsEdit::suidbCombineClick);
}

// Puts a label and a bound edit into the next free cell of a page and moves the page's "cells"
// count on by one. A page without the property starts at 0, since an invalid QVariant converts to
// 0. Cell 5, for example, is row 2 with the label in column 2 and the edit in column 3.
QLineEdit* TfrmGoodsEdit::addPageEdit(QWidget* page, const QString& label, const char* objectName, const QString& fieldName)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    const int cell = page->property("cells").toInt();
    page->setProperty("cells", cell + 1);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(objectName));
    grid->addWidget(new QLabel(label, page), cell / 2, (cell % 2) * 2);
    grid->addWidget(edit, cell / 2, (cell % 2) * 2 + 1);
    dsBaseInfo->bind(edit, fieldName);
    addDataControl(edit);
    return edit;
}

// Prepares the dialog for the goods and mode set before. The brand list comes ahead of the base
// call so that its items exist by then; everything below the base call reads dtsBaseInfo or
// strKeyValue as that call leaves them and has to stay after it.
void TfrmGoodsEdit::IniForm()
{
    suidblkupBrand->clear();
    // The first entry has no value and stands for no brand. SaveData turns an empty BrandNo into
    // Null.
    suidblkupBrand->addItem(QString(), QVariant());
    try {
        // A Null StopFlag counts as not stopped through COALESCE; a plain comparison with Null
        // would drop those brands.
        QSqlQuery brands = connection().exec(
            QStringLiteral("SELECT BrandNo, BrandName FROM JBBrand WHERE COALESCE(StopFlag,0)<>1 ORDER BY BrandCode"));
        while (brands.next())
            suidblkupBrand->addItem(brands.value(1).toString(), brands.value(0));
    } catch (const db::DbException& error) {
        // The failure is shown and loading goes on, with the entries added so far.
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
    }
    TfrmRootSet::IniForm();
    // With no row there is no field to supply the category name, so the edit gets it directly.
    if (intEdit == 1 && dtsBaseInfo.isEmpty())
        suiGoodsType->setText(strTypeNameValue);
    LoadStoreStock();
    LoadCombine();
    LoadPicture();
    // The component page needs a loaded row whose CombineFlag is not 0. The tests for an open and
    // filled dataset come first so that the value is not read without a row.
    setCombinePageVisible(dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty()
                          && dtsBaseInfo.value(QStringLiteral("CombineFlag")).toInt() != 0);
    suipage1->setTabVisible(suipage1->indexOf(suiTabSheet5), false);
    m_combineModel->setReadOnly(intEdit == 3);
}

// Each showing starts on the first tab. The picture put up by LoadPicture is no change by the
// user, so the flag is cleared and SavePicture will skip it unless a picture button or
// AfterAddData sets it again.
void TfrmGoodsEdit::showEvent(QShowEvent* event)
{
    TfrmRootSet::showEvent(event);
    suipage1->setCurrentIndex(0);
    blnImageChanged = false;
}

void TfrmGoodsEdit::closeEvent(QCloseEvent* event)
{
    TfrmRootSet::closeEvent(event);
    // The base class may refuse to close. The picture must then stay, because it may be a new one
    // that exists nowhere but in this label.
    if (event->isAccepted())
        Image1->clear();
}

void TfrmGoodsEdit::setCombinePageVisible(bool visible)
{
    suipage1->setTabVisible(suipage1->indexOf(suiTabSheet6), visible);
}

// Lists the warehouses with the stock of this goods. The goods condition stands in the join, not
// in a WHERE clause, so a warehouse without a stock row still appears, with Null quantities. A new
// goods has no number yet and is looked up under "0".
void TfrmGoodsEdit::LoadStoreStock()
{
    const QString key = intEdit == 1 ? QStringLiteral("0") : strKeyValue;
    try {
        dtsStore.open(connection(),
                      QStringLiteral("SELECT a.StoreNo, a.StoreCode, a.StoreName, b.Quantity, b.OccupyQty, b.LoseQty, "
                                     "b.CostPrice, b.Amount FROM JBStore a LEFT JOIN CKCurrStore b "
                                     "ON b.StoreNo = a.StoreNo AND b.GoodsNo = ? ORDER BY a.StoreCode"),
                      {key});
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
    }
}

// Opens the direct components. A new goods runs the same query with an empty key, so the dataset
// is open with its columns and can take lines before the goods is stored. The left join keeps a
// line whose component has no JBGoods row, with Null code and name.
void TfrmGoodsEdit::LoadCombine()
{
    const QString key = intEdit == 1 ? QString() : strKeyValue;
    try {
        dtsGoodsCombine.open(connection(),
                             QStringLiteral("SELECT a.GoodsNo, a.CGoodsNo, a.Quantity, a.LoseRate, c.GoodsCode, c.GoodsName, "
                                            "c.Model, c.BaseUnit FROM JBGoodsCombine a LEFT JOIN JBGoods c "
                                            "ON a.CGoodsNo = c.GoodsNo WHERE a.GoodsNo = ? ORDER BY c.GoodsCode"),
                             {key});
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
    }
}

// Takes over a component line still being typed. The cell editor is committed first and the state
// read afterwards, because the commit itself may put the dataset into editing. The database gets
// the lines later, in SaveCombine.
void TfrmGoodsEdit::postCombineLine()
{
    dbgGoodsCombine->commitEditor();
    const data::DataSetState state = dtsGoodsCombine.state();
    if (state == data::DataSetState::Edit || state == data::DataSetState::Insert)
        dtsGoodsCombine.post();
}

// Returns 1 when the goods was added, otherwise 0. The line being typed is posted first so that
// BomLineEditor works on finished lines. A new component starts with a loss rate of 0, and the
// product is passed as empty for a new goods, which no stored bill can contain.
int TfrmGoodsEdit::AddCombineGoods(const QString& goodsNo)
{
    postCombineLine();
    BomLineEditor editor(dtsGoodsCombine, {0.0, QString()});
    const BomLinePick pick = editor.add(connection(), intEdit == 1 ? QString() : strKeyValue, goodsNo);
    if (!pick.refusal.isEmpty())
        ShowInfo(pick.refusal);
    return pick.added ? 1 : 0;
}

// Tries an exact match before opening the picker, by name first and then by code. If no goods is
// named "A01" but one has that code, it is added without a dialog. Among several goods of one name
// the lowest code wins. Empty text, as a double-click passes it, goes straight to the picker.
void TfrmGoodsEdit::FindCombineGoods(const QString& text)
{
    if (!text.isEmpty()) {
        for (const char* field : {"GoodsName", "GoodsCode"}) {
            const QVariant key = connection().scalar(
                QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE COALESCE(StopFlag,0)=0 AND CombineFlag=1 AND %1 = ? "
                               "ORDER BY GoodsCode")
                    .arg(QLatin1String(field)),
                {text});
            // An invalid value means the query found no row, so the next field gets its turn.
            if (key.isValid()) {
                AddCombineGoods(key.toString());
                return;
            }
        }
    }
    TfrmSelectGoods picker(context(), this, this);
    picker.strCodeFieldValue = text;
    picker.strNameFieldValue = text;
    // Limits the picker to the CombineFlag=1 goods that the direct lookup accepts.
    picker.strWhereSelect = QStringLiteral(" CombineFlag=1 ");
    picker.exec();
}

// Takes one goods per call. The grid gets the focus with the last goods of a batch, even if that
// one was refused, so the focus does not jump in between.
void TfrmGoodsEdit::WMSelectGoods(const QString& goodsNo, int batchFlag)
{
    AddCombineGoods(goodsNo);
    if (batchFlag == kGoodsLastOne)
        dbgGoodsCombine->setFocus();
}

void TfrmGoodsEdit::dbgGoodsCombineDblClick(int column)
{
    if (intEdit == 3)
        return;
    // Column -1 stands for the empty area below or beside the lines. There and on the code column
    // a double-click starts a selection; other columns do nothing here.
    if (column < 0 || column == m_combineModel->columnOfField(QStringLiteral("GoodsCode")))
        FindCombineGoods(QString());
}

void TfrmGoodsEdit::N1Click()
{
    if (intEdit == 3 || !dtsGoodsCombine.isActive() || dtsGoodsCombine.isEmpty() || dtsGoodsCombine.recNo() < 0)
        return;
    // The dataset can have a current record while no cell of the grid is current; then there is no
    // line the user has pointed at, and nothing is removed.
    if (!dbgGoodsCombine->currentIndex().isValid())
        return;
    dtsGoodsCombine.remove();
}

// Turns double-clicks on the component grid into a goods selection. Returning true keeps such a
// click from the grid's own handling; a double-click on a quantity cell falls through to the base
// class and then reaches the grid as usual. In mode 3 the click is consumed too, but
// dbgGoodsCombineDblClick returns at once.
bool TfrmGoodsEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (dbgGoodsCombine && watched == dbgGoodsCombine->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex index = dbgGoodsCombine->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const int column = index.isValid() ? index.column() : -1;
        if (column < 0 || column == m_combineModel->columnOfField(QStringLiteral("GoodsCode"))) {
            dbgGoodsCombineDblClick(column);
            return true;
        }
    }
    return TfrmRootSet::eventFilter(watched, event);
}

void TfrmGoodsEdit::suidbCombineClick()
{
    // Unticking hides the page but leaves its lines in the dataset, so ticking the box again
    // before saving brings them back.
    setCombinePageVisible(suidbCombine->isChecked());
}

// Replaces the stored components as a whole. If A and B were stored and the grid now holds B and
// C, both old rows go and two new ones are inserted, so no comparison is needed. With CombineFlag
// 0 the method stops after the delete, which leaves the goods without components. Database errors
// are not caught here and go on to the caller.
void TfrmGoodsEdit::SaveCombine()
{
    db::Connection& db = connection();
    const QString key = dtsBaseInfo.value(strTableKey).toString();
    db.execute(QStringLiteral("DELETE FROM JBGoodsCombine WHERE GoodsNo = ?"), {key});
    if (dtsBaseInfo.value(QStringLiteral("CombineFlag")).toInt() == 0 || !dtsGoodsCombine.isActive())
        return;
    // Lines that name no component are left out by components(). It returns a list of its own, so
    // the loop does not depend on the temporary editor.
    for (const BomComponent& component : BomLineEditor(dtsGoodsCombine, {}).components())
        db.execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity, LoseRate) VALUES (?, ?, ?, ?)"),
                   {key, component.goodsNo, component.quantity, component.loseRate});
}

void TfrmGoodsEdit::LoadPicture()
{
    // Cleared before the early return, so a new goods or a missing picture folder does not leave
    // the previous goods' picture standing.
    Image1->clear();
    if (intEdit == 1 || strKeyValue.isEmpty() || m_files.pictures.folder.isEmpty())
        return;
    try {
        ShowGoodsPicture(connection(), m_files.pictures, Image1, strKeyValue);
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
    }
}

// Does nothing unless the picture was changed, so an ordinary save leaves the picture row and its
// DownLogNo alone. Otherwise it edits the goods' existing row or appends one, posts it and then
// has applyBatch write it under GoodsNo.
void TfrmGoodsEdit::SavePicture()
{
    if (!blnImageChanged)
        return;
    db::Connection& db = connection();
    const QString key = dtsBaseInfo.value(strTableKey).toString();
    data::DataSet picture;
    picture.open(db, QStringLiteral("SELECT GoodsNo, Picture, DownLogNo FROM JBGoodsPicture WHERE GoodsNo = ?"), {key});
    if (picture.isEmpty()) {
        picture.append();
        picture.setValue(QStringLiteral("GoodsNo"), key);
    } else {
        picture.edit();
    }
    // A changed picture gets a new number, also when the row already existed.
    picture.setValue(QStringLiteral("DownLogNo"), NextDownLogNo(db, QStringLiteral("JBGoodsPicture")));
    LoadJpegFromField(Image1, picture.field(QStringLiteral("Picture")));
    picture.post();
    picture.applyBatch(db, QStringLiteral("JBGoodsPicture"), {QStringLiteral("GoodsNo")});
}

bool TfrmGoodsEdit::BarCodeExists(const QString& barcode)
{
    // The namespace is needed because this method hides the free function of the same name. Only a
    // stored goods has a row of its own to leave out, hence the test for mode 2.
    return masterdata::BarCodeExists(connection(), barcode, intEdit == 2 ? strKeyValue : QString());
}

// Fills the goods from the barcode library. A hit overwrites name, barcode, model, unit and place
// of origin; without a hit the input stays as typed.
void TfrmGoodsEdit::LookupBarcodeLibrary(const QString& text)
{
    if (intEdit == 3)
        return;
    const std::optional<BarcodeLibraryItem> item = FindInBarcodeLibrary(m_files.barcodeLibrary, text);
    if (!item)
        return;
    dtsBaseInfo.edit();
    dtsBaseInfo.setValue(QStringLiteral("GoodsName"), item->goodsName);
    dtsBaseInfo.setValue(QStringLiteral("BarCode"), item->barcode);
    // The barcode serves as goods code just when none was entered: a blank code becomes the
    // barcode, while "K12" stays "K12".
    if (dtsBaseInfo.value(QStringLiteral("GoodsCode")).toString().isEmpty())
        dtsBaseInfo.setValue(QStringLiteral("GoodsCode"), item->barcode);
    dtsBaseInfo.setValue(QStringLiteral("Model"), item->model);
    dtsBaseInfo.setValue(QStringLiteral("BaseUnit"), item->unit);
    dtsBaseInfo.setValue(QStringLiteral("ProduceArea"), item->produceArea);
    dsBaseInfo->refresh();
}

void TfrmGoodsEdit::btGoodsTypeClick()
{
    if (intEdit == 3)
        return;
    const std::optional<windows::PickedValue> picked = PickCategory(QStringLiteral("TfrmGoodsType"), context(), this);
    // A cancelled selection and one without a key both keep the present category.
    if (!picked || picked->key.isEmpty())
        return;
    dtsBaseInfo.edit();
    dtsBaseInfo.setValue(QStringLiteral("GoodsTypeNo"), picked->key);
    dtsBaseInfo.setValue(QStringLiteral("GoodsTypeName"), picked->text);
    dsBaseInfo->refresh();
}

// Puts a picture file on the label and marks it as changed; the database is not touched until
// SavePicture. Without a dialog service there is no way to ask for a file, so the click has no
// effect.
void TfrmGoodsEdit::SpeedButton1Click()
{
    if (intEdit == 3 || !context().dialogs)
        return;
    const QString path = context().dialogs->openFileName(
        this, Translate("新增图片"),
        QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    const QPixmap pixmap(path);
    // A file Qt can't decode yields a null pixmap. Returning here keeps the picture shown so far
    // and leaves the change flag alone.
    if (pixmap.isNull()) {
        ShowInfo(Translate("无法读取图片"), path);
        return;
    }
    Image1->setPixmap(pixmap);
    blnImageChanged = true;
    dtsBaseInfo.edit();
}

void TfrmGoodsEdit::SpeedButton2Click()
{
    if (intEdit == 3)
        return;
    dtsBaseInfo.edit();
    if (data::Field* picture = dtsBaseInfo.findField(QStringLiteral("Picture")))
        picture->clear();
    Image1->clear();
    // Needed although the label is empty: without the flag SavePicture would return early and the
    // stored picture row would stay as it was.
    blnImageChanged = true;
}

// Collects what is still being typed, in the main controls and in the component grid, before the
// base class saves; otherwise the last value entered could be missed. A call while the button is
// disabled does nothing.
void TfrmGoodsEdit::suibtSaveClick()
{
    if (!suibtSave->isEnabled())
        return;
    commitPendingInput();
    postCombineLine();
    // The goods code is required, so a blank one is filled with the next number before the base
    // class gets to save. If no number can be obtained, the error is shown and the save ends with
    // the input kept.
    if (suidbGoodsCode->text().trimmed().isEmpty()) {
        try {
            const QString code = NextNumericCode(connection(), kGoods, QStringLiteral("GoodsCode"), 5);
            dtsBaseInfo.edit();
            dtsBaseInfo.setValue(QStringLiteral("GoodsCode"), code);
            dsBaseInfo->refresh();
        } catch (const std::exception& error) {
            const SaveFailure failure = DescribeSaveFailure(error);
            ShowError(failure.title, failure.detail);
            return;
        }
    }
    TfrmRootSet::suibtSaveClick();
}

// Returns false after showing the reason, and stops at the first problem: units, then barcode,
// then components. Texts are compared trimmed, so a barcode of spaces counts as empty.
bool TfrmGoodsEdit::CheckInput()
{
    const auto text = [this](const char* field) { return dtsBaseInfo.value(QLatin1String(field)).toString().trimmed(); };
    switch (CheckGoodsUnits(text("BaseUnit"), text("SmallUnit"), dtsBaseInfo.value(QStringLiteral("SmallUnitQty")),
                            text("BigUnit"), dtsBaseInfo.value(QStringLiteral("BigUnitQty")))) {
    case GoodsUnitCheck::BaseUnitMissing:
        ShowInfo(Translate("大件或小件单位不为空时，基本单位不能为空！"));
        suidbSmallUnit->setFocus();
        return false;
    case GoodsUnitCheck::QuantityMissing:
        ShowInfo(Translate("大件或小件单位不为空时，内装数不能为空！"));
        return false;
    case GoodsUnitCheck::Ok:
        break;
    }
    if (BarCodeExists(text("BarCode"))) {
        ShowInfo(JoinPhrases({bracketed(Translate("条码")), Translate("已存在")}));
        suidbBarCode->setFocus();
        return false;
    }
    // A new goods has no number that a component line could refer to, so both component checks
    // apply to mode 2. With CombineFlag 0 they are skipped, since SaveCombine will store no lines.
    if (intEdit == 2 && dtsGoodsCombine.isActive() && dtsBaseInfo.value(QStringLiteral("CombineFlag")).toInt() != 0) {
        const int component = dtsGoodsCombine.fieldIndex(QStringLiteral("CGoodsNo"));
        for (int row = 0; row < dtsGoodsCombine.recordCount(); ++row) {
            if (dtsGoodsCombine.valueAt(row, component).toString() == strKeyValue) {
                ShowInfo(JoinPhrases({bracketed(text("GoodsName")), Translate("不能作为自身的组成商品")}));
                suipage1->setCurrentWidget(suiTabSheet6);
                return false;
            }
        }
        // Another workstation may have made one of the components out of this goods meanwhile.
        QStringList components;
        for (int row = 0; row < dtsGoodsCombine.recordCount(); ++row)
            components << dtsGoodsCombine.valueAt(row, component).toString();
        // Follows the stored bills below the components. If B is a component of A here and another
        // user has stored A as a component of B, saving would make A part of itself, and the save
        // is refused. The bills are read anew, since those read when the line was added may be out
        // of date.
        if (BillOfMaterials::Read(connection()).closesCycle(strKeyValue, components)) {
            ShowInfo(Translate(BomCycleMessage()));
            suipage1->setCurrentWidget(suiTabSheet6);
            return false;
        }
    }
    return true;
}

// Brings the goods row into a storable form and then lets the base class save it; changes made
// after that call would come too late.
void TfrmGoodsEdit::SaveData()
{
    dtsBaseInfo.edit();
    // Text of nothing but spaces becomes Null as well. A field that is already Null is not
    // touched.
    const auto nullWhenEmpty = [this](const char* name) {
        data::Field& field = dtsBaseInfo.field(QLatin1String(name));
        if (!field.isNull() && field.value().toString().trimmed().isEmpty())
            field.clear();
    };
    nullWhenEmpty("GoodsTypeNo");
    // Goods without a main barcode are many; an empty text would count as one barcode for all.
    nullWhenEmpty("BarCode");
    nullWhenEmpty("BrandNo");
    // Flags never ticked are Null and are stored as 0; a value already present is kept.
    for (const char* name : {"StopFlag", "NewFlag", "DiscountFlag", "StoreFlag"}) {
        data::Field& field = dtsBaseInfo.field(QLatin1String(name));
        if (field.isNull())
            field.setValue(0);
    }
    TfrmRootSet::SaveData();
}

// Both steps take the goods' number from dtsBaseInfo, so a new goods must have been given its
// number before this runs.
void TfrmGoodsEdit::SaveDetails()
{
    SaveCombine();
    SavePicture();
}

// Prepares the next entry from the one just saved. Code and barcode belong to a single goods and
// are emptied, while the other values stay for reuse. If the code is left blank, suibtSaveClick
// assigns the next number.
void TfrmGoodsEdit::AfterAddData()
{
    dtsBaseInfo.setValue(QStringLiteral("GoodsCode"), QVariant());
    dtsBaseInfo.setValue(QStringLiteral("BarCode"), QVariant());
    dsBaseInfo->refresh();
    // The next goods item takes the picture shown, as it takes the other values.
    blnImageChanged = !Image1->pixmap().isNull();
}

// Enter in the category edit opens the category selection and is used up by it. Enter in the
// barcode or code edit looks up the library and then still goes to the base class, as other keys
// do.
bool TfrmGoodsEdit::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (focused == suiGoodsType) {
            btGoodsTypeClick();
            return true;
        }
        if (focused == suidbBarCode || focused == suidbGoodsCode) {
            // The typed text must reach dtsBaseInfo before the lookup. Otherwise a code just typed
            // would still read as empty there and be replaced by the barcode.
            commitPendingInput();
            LookupBarcodeLibrary(static_cast<QLineEdit*>(focused)->text().trimmed());
        }
    }
    return TfrmRootSet::FormKeyDown(focused, key);
}

} // namespace lumora::masterdata
