/*
 * Builds header controls that trade windows have in common and hands them back as plain pointers
 * for the window to use. HeaderFields makes and places the edits, buttons and labels; the object
 * names set here are what the controls are later found by. AddSettleControls builds on
 * AddRePayAccount, while MakeRePayAccount makes the same three controls without placing them.
 * ClientCreditFigures makes its labels once and fills them on each refresh through
 * GetClientCreditValue.
 */
#include "trade/side/TradeHeader.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <initializer_list>

#include "documents/bill/HeaderFields.h"
#include "platform/dataset/DataSet.h"
#include "trade/side/SalesChecks.h"

namespace lumora::trade {

namespace {

QString creditText(double value, ClientCreditFigures::Format format)
{
    // Two decimals guarantee a point, so trimming stops there and spares the zeros of the whole
    // part: 100 goes from "100.00" through "100." to "100", and 123.4 becomes "123.4".
    QString text = QString::number(value, 'f', 2);
    if (format == ClientCreditFigures::Format::Short) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

// Const because only the widgets change, not the pointers; all three must be set before the call.
void RePayAccount::setEnabled(bool enabled) const
{
    for (QWidget* control : std::initializer_list<QWidget*>{label, edit, button})
        control->setEnabled(enabled);
}

RePayAccount AddRePayAccount(documents::HeaderFields& fields, const QString& caption, int position)
{
    RePayAccount account;
    account.edit = fields.lineEdit(QStringLiteral("suidbRePayType"), QStringLiteral("RePayName"), documents::LookupTag::Account);
    account.button = fields.button(QStringLiteral("btSelectRePay"), documents::LookupTag::Account);
    fields.add(caption, account.edit, account.button, position);
    // The label comes into being when the edit is added with its caption, so it can be fetched
    // only after that.
    account.label = fields.labelOf(account.edit);
    account.label->setObjectName(QStringLiteral("lblRePayType"));
    return account;
}

RePayAccount MakeRePayAccount(documents::HeaderFields& fields, const QString& caption)
{
    RePayAccount account;
    account.label = fields.label(caption, QStringLiteral("lblRePayType"));
    account.edit = fields.lineEdit(QStringLiteral("suidbRePayType"), QStringLiteral("RePayName"), documents::LookupTag::Account);
    account.button = fields.button(QStringLiteral("btSelectRePay"), documents::LookupTag::Account);
    return account;
}

SettleControls AddSettleControls(documents::HeaderFields& fields, const SettleCaptions& captions)
{
    SettleControls settle;
    // The panel owns the group box and the group box its check boxes, so the pointers in
    // SettleControls own nothing.
    settle.grbSelectType = new QGroupBox(fields.panel());
    settle.grbSelectType->setObjectName(QStringLiteral("grbSelectType"));
    auto* boxes = new QHBoxLayout(settle.grbSelectType);
    boxes->setContentsMargins(4, 0, 4, 0);
    const auto box = [&](const char* name, const QString& caption) {
        auto* check = new QCheckBox(caption, settle.grbSelectType);
        check->setObjectName(QLatin1String(name));
        boxes->addWidget(check);
        return check;
    };
    settle.chkSelectStore = box("chkSelectStore", captions.stockBox);
    settle.chkSelectPay = box("chkSelectPay", captions.payBox);
    settle.chkSelectPayNStore = box("chkSelectPayNStore", captions.payAndStockBox);
    // Fields appear in the order they are added: the boxes, then the prepaid amount, then the
    // account.
    fields.add(QString(), settle.grbSelectType);

    settle.suidbPreAmount = fields.addEdit(captions.preAmount, QStringLiteral("suidbPreAmount"), QStringLiteral("PreAmount"));
    settle.lblPreAmount = fields.labelOf(settle.suidbPreAmount);
    settle.lblPreAmount->setObjectName(QStringLiteral("lblPreAmount"));
    const RePayAccount account = AddRePayAccount(fields, captions.rePay);
    settle.lblRePayType = account.label;
    settle.suidbRePayType = account.edit;
    settle.btSelectRePay = account.button;

    settle.lblPreAmount->setEnabled(false);
    settle.suidbPreAmount->setEnabled(false);
    account.setEnabled(false);
    return settle;
}

ClientCreditFigures::ClientCreditFigures(documents::HeaderFields& fields, Format format, const QString& initialText)
    : m_format(format)
{
    const auto figure = [&](const char* caption, const char* name) {
        // The initial text stays visible until the first refresh.
        QLabel* value = fields.label(initialText, QLatin1String(name));
        fields.add(QString::fromUtf8(caption), value);
        return value;
    };
    lblNeedRecive = figure("客户欠款", "lblNeedRecive");
    lblMaxDay = figure("信用天数", "lblMaxDay");
    lblMaxAmount = figure("信用额度", "lblMaxAmount");
}

void ClientCreditFigures::refresh(db::Connection& connection, const data::DataSet& header, bool receivableOnly) const
{
    // An inactive or empty header, or one without ClientNo, gives an empty client number, which
    // still goes through the lookups below, so that figures of an earlier client do not linger.
    const data::Field* client = header.isActive() && !header.isEmpty() ? header.findField(QStringLiteral("ClientNo")) : nullptr;
    const QString clientNo = client ? client->asString() : QString();
    const auto show = [&](QLabel* label, int kind, Format format) {
        label->setText(creditText(GetClientCreditValue(connection, clientNo, kind), format));
    };
    show(lblNeedRecive, kClientReceivable, m_format);
    // Each figure costs a query of its own; returning here saves two and leaves the other labels
    // as they were.
    if (receivableOnly)
        return;
    // Credit days are a count: whole in every window.
    show(lblMaxDay, kClientCreditDays, Format::Short);
    show(lblMaxAmount, kClientCreditAmount, m_format);
}

} // namespace lumora::trade
