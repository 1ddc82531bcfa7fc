/*
 * Runs the entry window for other receipts and issues on top of the common stock document window.
 * The direction box is not bound to the data: it is set from InOutFlag when a document opens and
 * written back just before the save. The type box is bound to InOutTypeNo, and its list is
 * narrowed once a direction is picked. Both boxes are locked at the start and again after a
 * cancel, a save or a check without error.
 */
#include "stock/otherinout/TfrmCKOtherInOut.h"

#include <QComboBox>
#include <QSqlQuery>

#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/grid/FieldBinder.h"
#include "stock/otherinout/CKOtherInOut.h"

namespace lumora::stock {

TfrmCKOtherInOut::TfrmCKOtherInOut(const forms::FormContext& context, QWidget* parent)
    : TfrmStockDocument(context, CKOtherInOutType(), parent)
{
    suiCmbStoreType = new QComboBox(pnlHeaderFields);
    suiCmbStoreType->setObjectName(QStringLiteral("suiCmbStoreType"));
    // The order matters: the item index is itself the InOutFlag value, 0 for a receipt and 1 for
    // an issue.
    suiCmbStoreType->addItems({QStringLiteral("入库类"), QStringLiteral("出库类")});
    suiCmbStoreType->setCurrentIndex(-1);
    headerFields.add(QStringLiteral("出入库类型"), suiCmbStoreType);
    suidblkbInOutType = new QComboBox(pnlHeaderFields);
    suidblkbInOutType->setObjectName(QStringLiteral("suidblkbInOutType"));
    dsMain->bind(suidblkbInOutType, QStringLiteral("InOutTypeNo"));
    headerFields.add(QStringLiteral("收发货类型"), suidblkbInOutType);
    // The activated signal comes from the user's choice only, so setting the index in code does
    // not reload the types.
    connect(suiCmbStoreType, &QComboBox::activated, this, [this] { suiCmbStoreTypeChange(); });
    openTypes(-1);
    disableChoice();
}

void TfrmCKOtherInOut::FormShow()
{
    TfrmStockDocument::FormShow();
    TranslateComboBox(suiCmbStoreType);
}

void TfrmCKOtherInOut::openTypes(int inOutFlag)
{
    // Clearing and refilling move the current item; with the signals blocked, nothing connected to
    // the box takes that for a choice.
    const QSignalBlocker blocker(suidblkbInOutType);
    suidblkbInOutType->clear();
    QSqlQuery types = inOutFlag < 0
                          ? connection().exec(QStringLiteral("SELECT STInOutTypeNo, Name FROM JBSTInOutType ORDER BY STInOutTypeNo"))
                          : connection().exec(QStringLiteral("SELECT STInOutTypeNo, Name FROM JBSTInOutType WHERE InOutFlag=? "
                                                             "ORDER BY STInOutTypeNo"),
                                              {inOutFlag});
    while (types.next())
        suidblkbInOutType->addItem(Translate(types.value(1).toString()), types.value(0));
    dsMain->refresh();
}

void TfrmCKOtherInOut::disableChoice()
{
    suiCmbStoreType->setEnabled(false);
    suidblkbInOutType->setEnabled(false);
}

void TfrmCKOtherInOut::suiCmbStoreTypeChange()
{
    // An enabled save button marks a document being entered; outside that state the choice has no
    // effect.
    if (!bSave->isEnabled() || suiCmbStoreType->currentIndex() < 0)
        return;
    suidblkbInOutType->setEnabled(true);
    openTypes(suiCmbStoreType->currentIndex());
}

void TfrmCKOtherInOut::bAddExecute()
{
    TfrmStockDocument::bAddExecute();
    suiCmbStoreType->setEnabled(true);
    suiCmbStoreType->setCurrentIndex(-1);
}

void TfrmCKOtherInOut::bEditExecute()
{
    TfrmStockDocument::bEditExecute();
    suiCmbStoreType->setEnabled(true);
    // The stored type stays locked until the direction is picked again, since that reloads the
    // list the type must come from.
    suidblkbInOutType->setEnabled(false);
}

void TfrmCKOtherInOut::bCancelExecute()
{
    TfrmStockDocument::bCancelExecute();
    disableChoice();
    suiCmbStoreType->setCurrentIndex(-1);
}

void TfrmCKOtherInOut::dtsMainAfterOpen()
{
    TfrmStockDocument::dtsMainAfterOpen();
    const QVariant flag = dtsMain.isActive() && !dtsMain.isEmpty() ? dtsMain.value(QStringLiteral("InOutFlag")) : QVariant();
    // A flag other than 0 or 1, such as 2, shows no direction, as does a null flag or an empty
    // document.
    const int index = flag.isNull() ? -1 : flag.toInt();
    suiCmbStoreType->setCurrentIndex(index == 0 || index == 1 ? index : -1);
}

// The direction must reach the header before the base saves, or the checks and the stored row
// would miss it. With nothing chosen the field keeps its value. After an error the boxes stay as
// they are, so the entry can be corrected.
void TfrmCKOtherInOut::SaveOrder(int flag, QString& error)
{
    const int index = suiCmbStoreType->currentIndex();
    if (dtsMain.isActive() && (index == 0 || index == 1)) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("InOutFlag"), index);
    }
    TfrmStockDocument::SaveOrder(flag, error);
    if (error.isEmpty())
        disableChoice();
}

void TfrmCKOtherInOut::CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    TfrmStockDocument::CheckOrder(header, lines, error);
    if (error.isEmpty())
        disableChoice();
}

} // namespace lumora::stock
