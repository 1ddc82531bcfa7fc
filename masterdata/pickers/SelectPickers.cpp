/*
 * Describes each master-data picker as a declaration and turns a class name into a running window.
 * The declarations carry the template, columns, category tree and edit dialog, and TfrmSelect
 * takes its behaviour from them. RunSelect has CreateSelect build the window, sets the search text
 * and condition, runs it modally and returns the chosen row. TfrmSelectGoods and TfrmSelectExpense
 * have window classes of their own; the other declared names share TfrmSelect.
 */
#include "masterdata/pickers/SelectPickers.h"

#include <QTreeWidget>

#include "masterdata/categories/CategoryTree.h"
#include "masterdata/pickers/TfrmSelectGoods.h"

namespace lumora::masterdata {

namespace {

SelectDeclaration Declare(const char* className, const char* caption, const char* dataNo, const char* table, const char* key,
                          const char* code, const char* name, const char* rightModule, const CategoryTable* tree, const char* dialog)
{
    SelectDeclaration d;
    d.className = QLatin1String(className);
    d.caption = QString::fromUtf8(caption);
    d.dataNo = QLatin1String(dataNo);
    d.table = QLatin1String(table);
    d.keyField = QLatin1String(key);
    d.codeField = QLatin1String(code);
    d.nameField = QLatin1String(name);
    d.rightModuleNo = QLatin1String(rightModule);
    d.tree = tree;
    // Only a default: the employee and expense declarations replace it after this call. A null
    // tree leaves it empty, and TfrmSelect then hides the tree panel.
    d.treeRootCaption = tree ? tree->rootCaption : QString();
    d.dialogClass = QLatin1String(dialog);
    return d;
}

QList<SelectDeclaration> MakeDeclarations()
{
    QList<SelectDeclaration> all;
    // With no right module and no dialog class, HasEditDialog is false and this picker's add and
    // edit buttons are disabled.
    all << Declare("TfrmSelectGoodsOne", "选择商品", "SQLSelectGoods", "JBGoods", "GoodsNo", "GoodsCode", "GoodsName", "",
                   &GoodsTypeTable(), "");
    SelectDeclaration goods = Declare("TfrmSelectGoods", "选择商品", "SQLGoods", "JBGoods", "GoodsNo", "GoodsCode", "GoodsName",
                                      "frmGoodsInfo", &GoodsTypeTable(), "TfrmGoodsEdit");
    goods.treeByAutoCode = true;
    all << goods;
    SelectDeclaration employee = Declare("TfrmSelectEmployee", "选择员工", "SQLSelectEmployee", "JBEmployee", "EmployeeNo", "EmployeeCode",
                                         "EmployeeName", "frmEmployeeInfo", &DepartmentTable(), "TfrmEmployeeEdit");
    employee.treeRootCaption = QString::fromUtf8("部门类别");
    all << employee;
    SelectDeclaration client = Declare("TfrmSelectClient", "选择客户", "SQLSelectClient", "JBClient", "ClientNo", "ClientCode",
                                       "ClientName", "frmClientInfo", &ClientTypeTable(), "TfrmClientEdit");
    // Hides the edit button; clientVisibility adds the context's client filter to the row query.
    client.editHidden = true;
    client.clientVisibility = true;
    all << client;
    all << Declare("TfrmSelectSupplier", "选择供应商", "SQLSelectSupplier", "JBSupplier", "SupplierNo", "SupplierCode", "SupplierName",
                   "frmSupplierInfo", &SupplierTypeTable(), "TfrmSupplierEdit");
    SelectDeclaration rePay = Declare("TfrmSelectRePay", "选择结算账户", "SQLSelectRePay", "JBAccountDetail", "AccSubjectNo",
                                      "AccSubjectCode", "AccSubjectName", "frmRePayTypeInfo", nullptr, "TfrmRePayEdit");
    rePay.accountNameFields = QStringLiteral("AccSubjectName");
    rePay.subjectNameFields = QStringLiteral("AccountTypeName");
    all << rePay;
    all << Declare("TfrmSelectStore", "选择仓库", "SQLStore", "JBStore", "StoreNo", "StoreCode", "StoreName", "frmStoreInfo", nullptr,
                   "TfrmStoreEdit");
    SelectDeclaration expense = Declare("TfrmSelectExpense", "选择费用/收入项目", "SQLSelectExpense", "JBExpense", "ExpenseNo", "ExpenseCode",
                                        "ExpenseName", "frmExpenseInfo", &ExpenseTypeTable(), "TfrmExepenseEdit");
    expense.treeRootCaption = QString::fromUtf8("项目类别");
    all << expense;
    return all;
}

} // namespace

// Built on the first call and unchanged afterwards, so the pointers FindSelectDeclaration returns
// stay valid until the program ends.
const QList<SelectDeclaration>& SelectDeclarations()
{
    static const QList<SelectDeclaration> all = MakeDeclarations();
    return all;
}

const SelectDeclaration* FindSelectDeclaration(const QString& className)
{
    for (const SelectDeclaration& d : SelectDeclarations())
        if (d.className == className)
            return &d;
    return nullptr;
}

// The result is dereferenced at once, so the list must keep an entry with exactly this class name.
TfrmSelectExpense::TfrmSelectExpense(const forms::FormContext& context, QWidget* parent)
    : TfrmSelect(context, *FindSelectDeclaration(QStringLiteral("TfrmSelectExpense")), parent)
{
}

void TfrmSelectExpense::AfterTreeFilled()
{
    QTreeWidgetItem* root = suiTreeSelect->topLevelItem(0);
    if (!root)
        return;
    // Child 0 is the income kind and child 1 the expense kind, so the order of the categories
    // matters; when the wanted one is absent, the rows IniForm opened stay.
    QTreeWidgetItem* kind = root->child(blnPickIncomeItem ? 0 : 1);
    if (!kind)
        return;
    suiTreeSelect->setFocus();
    suiTreeSelect->setCurrentItem(kind);
    // setCurrentItem does not raise itemClicked, the signal TfrmSelect loads rows on, so the kind
    // is applied by hand.
    ApplyTreeNode(kind);
}

TfrmSelect* CreateSelect(const QString& className, const forms::FormContext& context, QWidget* parent)
{
    if (className == QLatin1String("TfrmSelectGoods"))
        return new TfrmSelectGoods(context, parent);
    if (className == QLatin1String("TfrmSelectExpense"))
        return new TfrmSelectExpense(context, parent);
    const SelectDeclaration* declaration = FindSelectDeclaration(className);
    return declaration ? new TfrmSelect(context, *declaration, parent) : nullptr;
}

std::optional<windows::PickedValue> RunSelect(const QString& className, const forms::FormContext& context, QWidget* owner,
                                              const QString& typed, const QString& condition)
{
    // The unique_ptr destroys the window on return, after picked() has copied out the result.
    std::unique_ptr<TfrmSelect> picker(CreateSelect(className, context, owner));
    if (!picker)
        return std::nullopt;
    // The same text goes in as code and name, which makes IniForm search both columns joined by
    // OR.
    picker->strCodeFieldValue = typed;
    picker->strNameFieldValue = typed;
    picker->strWhereSelect = condition;
    picker->exec();
    return picker->picked();
}

} // namespace lumora::masterdata
