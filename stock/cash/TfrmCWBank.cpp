/*
 * Adapts the common document window to bank documents and gives them their own pick list. Both
 * windows translate the two account name columns each time their lines are opened, and a number
 * chosen in the list becomes the window's current document.
 */
#include "stock/cash/TfrmCWBank.h"

#include "framework/translation/DataSetTranslation.h"
#include "stock/cash/CashDocuments.h"

namespace lumora::stock::cash {

namespace {

const QString kBankAccountNames = QStringLiteral("OutRePayName,InRePayName");

} // namespace

TfrmCWBank::TfrmCWBank(const forms::FormContext& context, QWidget* parent)
    : TfrmStockDocument(context, CWBankKind(), parent)
{
    // Setting a handler replaces the previous one, so the base window's handler is kept and called
    // first.
    data::DataSet::Event baseAfterOpen = dtsDetail.afterOpen();
    dtsDetail.setAfterOpen([this, baseAfterOpen](data::DataSet& lines) {
        if (baseAfterOpen)
            baseAfterOpen(lines);
        TranslateAccountNames(lines, kBankAccountNames);
    });
}

void TfrmCWBank::bQueryExecute()
{
    TfrmSelectCWBank pick(context(), this);
    pick.strwhereExplain.clear();
    pick.strWhere = QStringLiteral(" 1=1 ");
    pick.exec();
    const QString number = pick.strOrderNo;
    // An empty number means nothing was chosen, and the document on display stays.
    if (number.isEmpty())
        return;
    strMTableIDValue = number;
    RefreshOrder();
}

TfrmSelectCWBank::TfrmSelectCWBank(const forms::FormContext& context, QWidget* parent)
    : TfrmRootSelectOrder(context, parent)
{
    setObjectName(QStringLiteral("frmSelectCWBank"));
    // Caption and data numbers come from the matching entry of the shared list; without a match
    // they keep the base's values.
    for (const documents::SelectOrderKind& kind : documents::SelectOrderKinds()) {
        if (kind.className != QLatin1String("TfrmSelectCWBank"))
            continue;
        setWindowTitle(kind.caption);
        strMDataSQL = kind.headerDataNo;
        strDDataSQL = kind.lineDataNo;
    }
}

void TfrmSelectCWBank::dtsDetailAfterOpen()
{
    TfrmRootSelectOrder::dtsDetailAfterOpen();
    TranslateAccountNames(dtsDetail, kBankAccountNames);
}

} // namespace lumora::stock::cash
