#pragma once

#include <QString>
#include <QVariant>

#include "framework/settings/Pictures.h"
#include "masterdata/bases/RootSet.h"
#include "masterdata/pickers/GoodsReceiver.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::masterdata {

// The units of a goods item as the dialog checks them before saving.
enum class GoodsUnitCheck {
    Ok,
    BaseUnitMissing, // a small or big unit without the base unit
    QuantityMissing, // a small or big unit without its quantity, or a quantity without its unit
};
GoodsUnitCheck CheckGoodsUnits(const QString& baseUnit, const QString& smallUnit, const QVariant& smallUnitQty,
                               const QString& bigUnit, const QVariant& bigUnitQty);

// True when the barcode is the main barcode of another goods item (any goods item when
// ownGoodsNo is empty) or an auxiliary barcode of any goods item, its own included. An empty
// barcode is never in use.
bool BarCodeExists(db::Connection& connection, const QString& barcode, const QString& ownGoodsNo);

// Where the goods dialog finds its files: the account set's picture cache and the barcode library
// (empty or missing: no look-up).
struct GoodsEditFiles {
    PictureCache pictures;
    QString barcodeLibrary;
};

// The goods dialog: general data, units, prices, the picture, the stock per warehouse and the kit
// components. The goods row, its kit lines and its picture are saved in one transaction.
class TfrmGoodsEdit : public TfrmRootSet, public GoodsReceiver {
    Q_OBJECT
public:
    TfrmGoodsEdit(const forms::FormContext& context, GoodsEditFiles files, QWidget* owner = nullptr);

    QLineEdit* suidbGoodsCode;
    QLineEdit* suidbGoodsName;
    QTabWidget* suipage1;
    QWidget* suiTabSheet1; // "基本信息"
    QWidget* suiTabSheet2; // "其它价格"
    QWidget* suiTabSheet5; // "促销设置", kept hidden
    QWidget* suiTabSheet4; // "其它信息"
    QWidget* suiTabSheet3; // "库存信息"
    QWidget* suiTabSheet6; // "商品组成"
    QLineEdit* suiGoodsType;
    QPushButton* btGoodsType;
    QComboBox* suidblkupBrand;
    QLineEdit* suidbBarCode;
    QLineEdit* suidbModel;
    QLineEdit* suidbBaseUnit;
    QLineEdit* suidbSmallUnit;
    QLineEdit* suidbSmallUnitQty;
    QLineEdit* suidbBigUnit;
    QLineEdit* suidbBigUnitQty;
    QLineEdit* suidbCostPrice;
    QLabel* Image1;
    QPushButton* SpeedButton1; // "新增图片"
    QPushButton* SpeedButton2; // "删除图片"
    grid::DataGridView* dbgStore;
    grid::DataGridView* dbgGoodsCombine = nullptr;
    QAction* N1; // "删除行"
    QCheckBox* suidbStopFlag;
    QCheckBox* suidbNewFlag;
    QCheckBox* suidbStoreFlag;
    QCheckBox* suidbDiscountFlag;
    QCheckBox* suidbCombine;
    data::DataSet dtsStore;
    data::DataSet dtsGoodsCombine;
    bool blnImageChanged = false;

    void IniForm() override;
    void SaveData() override;
    void suibtSaveClick() override;

    void LoadStoreStock();
    void LoadCombine();
    void SaveCombine();
    // Puts the goods item of the key on the current kit line (a new line when the current one
    // holds a component already); the kit itself, a component listed twice or one closing a cycle
    // is refused before any line is touched. 1 when a line took it, else 0.
    int AddCombineGoods(const QString& goodsNo);
    // The kit goods of that name, else of that code, becomes a component; without one the goods
    // picker opens with the text as its search.
    void FindCombineGoods(const QString& text);
    void LoadPicture();
    void SavePicture();
    bool BarCodeExists(const QString& barcode);
    // Fills name, barcode, model, base unit, origin (and an empty code) from the barcode library.
    void LookupBarcodeLibrary(const QString& text);

    void btGoodsTypeClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void suidbCombineClick();
    void dbgGoodsCombineDblClick(int column);
    void N1Click();

    void WMSelectGoods(const QString& goodsNo, int batchFlag) override;

protected:
    bool CheckInput() override;
    void AfterAddData() override;
    void SaveDetails() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addPageEdit(QWidget* page, const QString& label, const char* objectName, const QString& fieldName);
    void setCombinePageVisible(bool visible);
    // The kit line being edited is written and posted.
    void postCombineLine();

    GoodsEditFiles m_files;
    grid::DataSetModel* m_storeModel;
    grid::DataSetModel* m_combineModel;
};

} // namespace lumora::masterdata
