/*
 * Lets the operator choose several goods rows and hands their keys to a receiver one call at a
 * time before the dialog closes. Enter in the list and the select button both end in
 * suibtSelectClick, and intChangeTap, reset at each show, tells them apart. Without a receiver the
 * dialog still closes with the current row as the choice.
 */
#include "masterdata/pickers/TfrmSelectGoods.h"

#include <QItemSelectionModel>

#include "masterdata/pickers/SelectPickers.h"

namespace lumora::masterdata {

TfrmSelectGoods::TfrmSelectGoods(const forms::FormContext& context, GoodsReceiver* receiver, QWidget* parent)
    : TfrmSelect(context, *FindSelectDeclaration(QStringLiteral("TfrmSelectGoods")), parent)
    , m_receiver(receiver)
{
    dbgSelect->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

TfrmSelectGoods::TfrmSelectGoods(const forms::FormContext& context, QWidget* parent)
    : TfrmSelectGoods(context, dynamic_cast<GoodsReceiver*>(parent), parent)
{
}

void TfrmSelectGoods::FormShow()
{
    intChangeTap = 0;
    TfrmSelect::FormShow();
}

void TfrmSelectGoods::suibtSelectClick()
{
    if (!ChooseCurrentRow())
        return;
    const int keyIndex = dtsSelect.fieldIndex(strTableKey);
    QStringList keys;
    // Keys are gathered before the first call so the last one is known: with three rows selected
    // and the second key empty, two calls follow, the second carrying kGoodsLastOne.
    for (int row : dbgSelect->selectedRowsInListOrder()) {
        const QString key = dtsSelect.valueAt(row, keyIndex).toString();
        if (!key.isEmpty())
            keys << key;
    }
    if (!keys.isEmpty() && intChangeTap == 0)
        intChangeTap = 2;
    // The last item handed over closes the batch, also when an empty key was left out after it.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (m_receiver)
            m_receiver->WMSelectGoods(keys[i], i + 1 == keys.size() ? kGoodsLastOne : kGoodsMoreFollow);
    }
    accept();
}

void TfrmSelectGoods::dbgSelectKeyDown()
{
    if (!dtsSelect.isActive() || dtsSelect.isEmpty() || dtsSelect.recNo() < 0)
        return;
    // Set before the shared path, which writes 2 only over 0.
    intChangeTap = 1;
    const QModelIndex current = dbgSelect->model()->index(dtsSelect.recNo(), 0);
    // Select adds the current row without clearing the rows already selected.
    dbgSelect->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    suibtSelectClick();
}

} // namespace lumora::masterdata
