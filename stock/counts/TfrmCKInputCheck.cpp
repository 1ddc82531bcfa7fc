/*
 * Links an input sheet to a whole count that is not yet approved and copies that count's warehouse
 * into the sheet's header. The combo box is filled from dtsCheckOrderNo, which also supplies the
 * warehouse when the chosen number changes. The list is read again whenever a sheet is added or
 * edited, and the box is opened for input after that.
 */
#include "stock/counts/TfrmCKInputCheck.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/grid/FieldBinder.h"

namespace lumora::stock::counts {

TfrmCKInputCheck::TfrmCKInputCheck(const forms::FormContext& context, QWidget* parent)
    : TfrmCountOrder(context, CKSaveCheckType(), parent)
    , suidbCheckOrderNo(new QComboBox(pnlHeaderFields))
    , suidbeditStore(headerEdit(QStringLiteral("suidbeditStore")))
{
    suidbCheckOrderNo->setObjectName(QStringLiteral("suidbCheckOrderNo"));
    suidbCheckOrderNo->setMinimumWidth(160);
    suidbCheckOrderNo->setEnabled(false);
    dsMain->bind(suidbCheckOrderNo, QStringLiteral("WholeOrderNo"));
    // The count the sheet belongs to comes first.
    headerFields.add(QStringLiteral("盘点单号"), suidbCheckOrderNo, nullptr, 0);
}

void TfrmCKInputCheck::FormShow()
{
    TfrmCountOrder::FormShow();
    if (!OpNoViewRight)
        OpenCheckOrders();
}

void TfrmCKInputCheck::OpenCheckOrders()
{
    // A null CheckFlag counts as not approved, and the left join keeps a count whose warehouse has
    // no JBStore row.
    dtsCheckOrderNo.open(connection(), QStringLiteral("SELECT a.OrderNo,a.StoreNo,b.StoreName FROM CKWholeCheck a LEFT JOIN JBStore b "
                                                      "ON a.StoreNo=b.StoreNo WHERE COALESCE(a.CheckFlag,0)=0 ORDER BY a.OrderNo"));
    // Clearing the box loses its text, so it is remembered and looked up again; a number no longer
    // listed gives index -1, which selects nothing.
    const QString shown = suidbCheckOrderNo->currentText();
    suidbCheckOrderNo->clear();
    for (dtsCheckOrderNo.first(); !dtsCheckOrderNo.eof(); dtsCheckOrderNo.next())
        suidbCheckOrderNo->addItem(dtsCheckOrderNo.value(QStringLiteral("OrderNo")).toString());
    suidbCheckOrderNo->setCurrentIndex(suidbCheckOrderNo->findText(shown));
    dsMain->refresh();
}

void TfrmCKInputCheck::dtsMainAfterOpen()
{
    TfrmCountOrder::dtsMainAfterOpen();
    // The hook is set each time the header dataset opens, provided the field is there.
    if (data::Field* whole = dtsMain.findField(QStringLiteral("WholeOrderNo")))
        whole->setOnChange([this](data::Field& f) { TakeStoreFromWholeCheck(f); });
    suidbCheckOrderNo->setEnabled(bSave->isEnabled());
}

void TfrmCKInputCheck::bAddExecute()
{
    TfrmCountOrder::bAddExecute();
    // A count started since the window opened is offered too.
    OpenCheckOrders();
    suidbCheckOrderNo->setEnabled(true);
}

void TfrmCKInputCheck::bEditExecute()
{
    TfrmCountOrder::bEditExecute();
    OpenCheckOrders();
    suidbCheckOrderNo->setEnabled(true);
}

void TfrmCKInputCheck::AfterSaveOrder()
{
    TfrmCountOrder::AfterSaveOrder();
    // Once the sheet is saved, its whole count can't be changed until the next edit.
    suidbCheckOrderNo->setEnabled(false);
}

void TfrmCKInputCheck::TakeStoreFromWholeCheck(data::Field& field)
{
    // Outside editing the warehouse stays as it is. A successful locate also makes the chosen
    // count the current row, from which both store values are read below.
    if (!bSave->isEnabled() || !dtsCheckOrderNo.isActive() || !dtsCheckOrderNo.locate(QStringLiteral("OrderNo"), field.value()))
        return;
    // The number and name are written as a pair, so StoreName's own change event is held
    // meanwhile.
    data::ChangeEventsDetached held(dtsMain, {QStringLiteral("StoreName")});
    dtsMain.edit();
    dtsMain.setValue(QStringLiteral("StoreNo"), dtsCheckOrderNo.value(QStringLiteral("StoreNo")));
    dtsMain.setValue(QStringLiteral("StoreName"), dtsCheckOrderNo.value(QStringLiteral("StoreName")));
    dtsMain.post();
}

} // namespace lumora::stock::counts
