#pragma once

#include <QString>
#include <QStringList>

#include "documents/kind/LookupTag.h"
#include "framework/forms/FormContext.h"
#include "platform/dataset/DataSet.h"

class QWidget;

// The lookups of a goods-and-money document: header lookups of partners, warehouses, accounts,
// departments and staff (a control's Tag names the kind), and the lookups inside the lines.
// Plain functions over the header or line dataset; the window decides when they run.
namespace lumora::documents {

// One kind of header lookup, by the Tag of its controls.
struct HeaderLookupKind {
    LookupTag tag = LookupTag::None;
    QString numberField; // the header column taking the master row's key
    QString codeField;   // empty when the header keeps no code
    QString nameField;   // the name column; its change runs the lookup
    // The master row's columns they take, and the column a typed value is looked for in.
    QString rowNumberField;
    QString rowCodeField;
    QString rowNameField;
    QString searchField;
};

// The lookup of a Tag; null for LookupTag::None.
const HeaderLookupKind* HeaderLookupOfTag(LookupTag tag);
// Every kind, in tag order.
QList<HeaderLookupKind> HeaderLookupKinds();

// Runs the lookup of the kind with the search value (through the pick-or-lookup function of its
// table, which opens the picker when nothing matches; the department tree in pick mode ignores the
// value) and writes the result into the header, put into edit state: the row's key, code, name
// and, for a supplier or client, Address, SendAddress, TelePhone, LinkMan and NeedRecive where the
// header has them; without a row the key becomes Null and the code and name empty. The change
// handler of the kind's name field is detached while it writes. True when a row was found.
bool RunHeaderLookup(const forms::FormContext& context, const HeaderLookupKind& kind, const QString& value,
                     data::DataSet& header, QWidget* owner = nullptr);

// Whether a change of a lookup name field runs its lookup: a key was set (the chosen name was
// overwritten), or none was and the new name is not empty.
bool NameChangeRunsLookup(const data::DataSet& header, const HeaderLookupKind& kind);

// The warehouse picker for the current line (always shown): the chosen warehouse's StoreNo,
// StoreCode and StoreName go into the line; nothing chosen leaves the line alone. StoreName's
// change handler is detached meanwhile.
bool LineStoreLookup(const forms::FormContext& context, data::DataSet& lines, QWidget* owner = nullptr);
// The expense item of the current line by the typed ExpenseName (the picker when no name equals
// it): its ExpenseNo, ExpenseCode and ExpenseName; nothing chosen leaves the line alone. With
// `incomeItems` (the income document) the picker opens on the income items.
bool LineExpenseLookup(const forms::FormContext& context, data::DataSet& lines, bool incomeItems, QWidget* owner = nullptr);
// The account picker for an account code column of the current line: OutRePayCode fills the
// paying account (OutRePayCode, OutRePayName, OutRePayType), InRePayCode the receiving one, any
// other column RePayCode, RePayName, RePayType. One account on both sides of a transfer is
// refused: the side picked is cleared and the message "转出帐户与转入帐户不能相同" returned. Nothing
// picked clears the side. Returns the message for the operator, empty otherwise.
QString LineAccountLookup(const forms::FormContext& context, data::DataSet& lines, const QString& codeField,
                          QWidget* owner = nullptr);

// The first visible line whose GoodsCode equals the text, else the first whose GoodsName does;
// the cursor moves there. False (cursor unmoved) when none does.
bool FindGoodsLine(data::DataSet& lines, const QString& text);

} // namespace lumora::documents
