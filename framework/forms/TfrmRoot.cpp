/*
 * Gives a window its common behaviour: named actions, rights, log entries, keyboard navigation,
 * filter dialog, grid layouts, printing and export. The constructor only prepares actions and
 * menus; the first showEvent settles the module name and runs FormShow, which checks the rights
 * before IniForm and then writes the log entry. An event filter on the application writes pending
 * input before an action runs and hands keys to FormKeyDown. The flags m_shown, m_closed and
 * OpNoViewRight keep opening and closing to one run each and hold back the log entries of a
 * refused window.
 */
#include "framework/forms/TfrmRoot.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/export/ExportToExcel.h"
#include "framework/export/GridExportSource.h"
#include "platform/grid/DateEdit.h"
#include "platform/report/DataSetReportSource.h"
#include "framework/forms/FormRights.h"
#include "framework/forms/GridSources.h"
#include "framework/forms/PrintService.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/FilterSql.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/RefreshHub.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::forms {

namespace {

// Set on a grid: the serialNo of each model column, by logical index. initDbGrid writes the list
// and SaveGridLayout uses it to tell the metadata which stored column is meant.
const char* const kColumnTags = "lumoraColumnTags";
// Set on an action: 1 when the operator holds its right, 0 when not. An action that was never
// tagged reads 0 too.
const char* const kTag = "Tag";

// The innermost base form holding the object.
TfrmRoot* owningForm(QObject* object)
{
    // The search begins with the object itself, so a form is its own owner. A control inside a
    // nested form yields the nested form, which is why callers compare the result with this after
    // findChildren, which also descends into nested forms.
    for (; object; object = object->parent()) {
        if (auto* form = qobject_cast<TfrmRoot*>(object))
            return form;
    }
    return nullptr;
}

void applyRowNumberTitle(grid::DataGridView* grid)
{
    grid->setRowNumberTitle(Translate("序号"));
}

// Whether the control is one of the form's own: no other window (a dialog the form opened, the
// pop-up list of a combo box or the calendar of a date edit) and no other form lies between them.
bool isOwnControl(const TfrmRoot* form, const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (w == form)
            return true;
        // Tested after the comparison with the form, because the form is usually a window and a
        // TfrmRoot itself.
        if (w->isWindow() || qobject_cast<const TfrmRoot*>(w))
            return false;
    }
    return false;
}

// The item view whose open cell editor holds the focus, else null.
QAbstractItemView* editedView(QWidget* focused)
{
    for (QWidget* w = focused; w && !w->isWindow(); w = w->parentWidget()) {
        // A cell editor is a child of the viewport, and the viewport a child of the view. The walk
        // climbs because the focus may sit deeper, as in the line edit inside a date editor.
        QWidget* viewport = w->parentWidget();
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (view && view->viewport() == viewport)
            return view;
    }
    return nullptr;
}

// The combo box the focused widget belongs to (its edit field or its open list), else null.
QComboBox* enclosingCombo(QWidget* focused)
{
    // Unlike editedView this does not stop at a window: the open list of a combo box is a window
    // of its own whose parents lead back to the combo box.
    for (QWidget* w = focused; w; w = w->parentWidget()) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo;
    }
    return nullptr;
}

} // namespace

TfrmRoot::TfrmRoot(const FormContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    bAdd = makeAction("bAdd");
    bEdit = makeAction("bEdit");
    bDeleteLine = makeAction("bDeleteLine");
    bDeleteOrder = makeAction("bDeleteOrder");
    bSave = makeAction("bSave");
    bCancel = makeAction("bCancel");
    bPrint = makeAction("bPrint");
    bExport = makeAction("bExport");
    bExcel = makeAction("bExcel");
    bRed = makeAction("bRed");
    bCheck = makeAction("bCheck");
    bQuit = makeAction("bQuit");
    bQuery = makeAction("bQuery");
    bCopy = makeAction("bCopy");
    bOtherA = makeAction("bOtherA");
    bOtherB = makeAction("bOtherB");
    bOtherC = makeAction("bOtherC");
    bOtherD = makeAction("bOtherD");
    bFirOrder = makeAction("bFirOrder", QString::fromUtf8("第一单"));
    bLastOrder = makeAction("bLastOrder", QString::fromUtf8("最后单"));
    bPreOrder = makeAction("bPreOrder", QString::fromUtf8("上一单"));
    bNextOrder = makeAction("bNextOrder", QString::fromUtf8("下一单"));
    bUnCheck = makeAction("bUnCheck", QString::fromUtf8("反审核"));
    suiPrintMenu = new QMenu(this);
    suiPrintMenu->setObjectName(QStringLiteral("suiPrintMenu"));
    suiDetailMenu = new QMenu(this);
    suiDetailMenu->setObjectName(QStringLiteral("suiDetailMenu"));
    if (m_context.mainWindow)
        setWindowIcon(m_context.mainWindow->windowIcon());
    // The filter sits on the application so that it also sees events of child controls created
    // later. Each open form therefore sees the events of all the others, and eventFilter has to
    // check ownership before it acts.
    qApp->installEventFilter(this);
}

TfrmRoot::~TfrmRoot() = default;

db::Connection& TfrmRoot::connection() const
{
    // Code that can do without a connection tests m_context.connection before calling this, as
    // CheckFormRights and FormClose do.
    if (!m_context.connection)
        throw std::logic_error("a window needs the account-set connection");
    return *m_context.connection;
}

QAction* TfrmRoot::makeAction(const char* name, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // Adding the action to the window lets its shortcut work there even when no button or menu
    // shows it.
    addAction(a);
    // Connected before any handler of a descendant, so it runs first.
    connect(a, &QAction::triggered, this, &TfrmRoot::commitPendingInput);
    return a;
}

QAction* TfrmRoot::action(const QString& name) const
{
    // Direct children only, so that a nested form's action of the same name is not taken for this
    // form's. An unknown name gives null.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

int TfrmRoot::Tag(const QAction* action)
{
    return action ? action->property(kTag).toInt() : 0;
}

void TfrmRoot::RenewOrganCode(const QString& orgDptNo)
{
    // The window holds its own copy of the context, so a new code has to be handed to each open
    // window.
    m_context.AccountOptions.OrgDptNo = orgDptNo;
}

void RenewOrganCodeOfOpenWindows(const QString& orgDptNo)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* window = qobject_cast<TfrmRoot*>(widget))
            window->RenewOrganCode(orgDptNo);
    }
}

void TfrmRoot::setTag(QAction* action, int tag)
{
    action->setProperty(kTag, tag);
}

void TfrmRoot::enableIfGranted(QAction* action, bool enable)
{
    // The right is kept in the tag, apart from the enabled state, so a window can disable bEdit
    // while it is not usable and later ask for it back without reading the rights again. With tag
    // 0 the action stays disabled whatever is asked, and that includes actions outside
    // RightBearingActions unless the window tags them itself.
    action->setEnabled(enable && Tag(action) == 1);
}

void TfrmRoot::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing a hidden window again must not repeat the set-up. The flag is set before FormShow
    // because message boxes opened there run an event loop.
    if (!m_shown) {
        m_shown = true;
        // The name must be settled before FormShow, which reads the rights by it. strMDataSQL
        // comes second so that it falls back on the settled name.
        if (strModuleNo.isEmpty())
            strModuleNo = objectName();
        if (strMDataSQL.isEmpty())
            strMDataSQL = strModuleNo;
        FormShow();
    }
}

bool TfrmRoot::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        FormActivate();
        break;
    // The unique connection keeps FormActivate from running twice for one activation when the
    // window is put into the same frame again.
    case QEvent::ParentChange:
        // A child window of the main window is activated by its frame, without an event of its own.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TfrmRoot::FormActivate, Qt::UniqueConnection);
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void TfrmRoot::FormActivate()
{
    update();
    // The caption is translated at each activation, so a changed session language shows the next
    // time a window comes to the front.
    if (m_context.setMainCaption && !m_context.strProductCaption.isEmpty())
        m_context.setMainCaption(Translate(m_context.strProductCaption));
}

void TfrmRoot::FormShow()
{
    // The rights come first so that IniForm does not run for an operator who may not open the
    // module. OpNoViewRight is tested again afterwards because IniForm can set it too.
    CheckFormRights();
    if (!OpNoViewRight)
        IniForm();
    // Refused by the rights or by the window's own set-up (administrators only): the window opens
    // nothing, logs no entry (its close logs no exit) and closes once it has appeared.
    if (OpNoViewRight) {
        // The timer fires from the event loop, after the running show event has returned. Having
        // this as its context, it is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    for (grid::DataGridView* grid : findChildren<grid::DataGridView*>()) {
        if (owningForm(grid) == this)
            applyRowNumberTitle(grid);
    }
    // The translated module name, or the window title for a module that is not registered, is kept
    // in strModuleCName. FormClose and PrintDefault use it again, so the exit entry names the
    // window as the entry did.
    if (!IsShellWindow(strModuleNo) && m_context.connection) {
        const QString name = GetModuleName(connection(), strModuleNo);
        strModuleCName = Translate(name.isEmpty() ? windowTitle() : name);
        WriteUserLog(m_context.SessionUser.UserNo, Translate("进入") + QStringLiteral(" [") + strModuleCName + QLatin1Char(']'));
    }
    SetUpDateEdits();
    TranslateComponent(this);
}

void TfrmRoot::SetUpDateEdits()
{
    const QLocale language = SessionLanguage() == LanguageEnglish ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                                  : QLocale(QLocale::Chinese, QLocale::China);
    for (QDateTimeEdit* edit : findChildren<QDateTimeEdit*>()) {
        // The calendar speaks the screen's language.
        edit->setLocale(language);
        auto* typed = dynamic_cast<grid::TypedDateInput*>(edit);
        if (!typed)
            continue;
        // This runs after IniForm, so handlers the window has already given a date edit are kept.
        if (!typed->onRefused)
            typed->onRefused = [](const QString& text) { ShowWarning(Translate("日期格式不正确") + Translate("：") + text); };
        // The server is asked when the edit calls for today's date, not now, so a window left open
        // past midnight still gets the right day and the workstation's clock plays no part.
        if (!typed->today && m_context.connection)
            typed->today = [this] { return GetServerTime(connection()).date(); };
    }
}

void TfrmRoot::CheckFormRights()
{
    OpNoViewRight = false;
    if (!m_context.connection)
        return;
    const FormRightsResult rights = ReadFormRights(connection(), strModuleNo, m_context.SessionUser);
    // No check applies, so the actions keep the enabled states and tags they have.
    if (rights.kind == FormRightsResult::Kind::AsDesigned)
        return;
    // The constructor makes an action for each of these names, so the lookup finds them all.
    // NoOpen passes through here as well: its granted list is empty, so all eight are disabled and
    // tagged 0. With bAdd and bPrint granted, those two get tag 1 and the other six 0.
    for (const QString& name : RightBearingActions()) {
        QAction* a = action(name);
        const bool granted = rights.kind == FormRightsResult::Kind::All || rights.granted.contains(name);
        a->setEnabled(granted);
        setTag(a, granted ? 1 : 0);
    }
    if (rights.kind == FormRightsResult::Kind::NoOpen) {
        OpNoViewRight = true;
        ShowInfo(Translate("对不起，您没有权限使用该功能，请与后台管理员联系"));
    }
}

void TfrmRoot::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // The base class decides first, because a close that was refused must not write an exit entry.
    if (event->isAccepted())
        finishClose();
}

void TfrmRoot::done(int result)
{
    // Esc, accept and reject end here without a close event.
    finishClose();
    QDialog::done(result);
}

void TfrmRoot::finishClose()
{
    // One close can arrive twice: QDialog::closeEvent rejects a visible dialog, which goes through
    // done, and closeEvent then calls here again. The flag lets FormClose run once.
    if (m_closed)
        return;
    m_closed = true;
    FormClose();
}

void TfrmRoot::FormClose()
{
    // These conditions mirror those of the entry in FormShow, so an exit is logged only for a
    // window that was shown and not refused.
    if (!m_shown || IsShellWindow(strModuleNo) || OpNoViewRight || !m_context.connection)
        return;
    if (strModuleCName.isEmpty())
        strModuleCName = windowTitle();
    WriteUserLog(m_context.SessionUser.UserNo, Translate("退出") + QStringLiteral(" [") + strModuleCName + QLatin1Char(']'));
}

void TfrmRoot::WriteUserLog(const QString& userNo, const QString& text)
{
    forms::WriteUserLog(connection(), userNo, m_context.computerName, text);
}

void TfrmRoot::AnnounceChange(const QString& table)
{
    // The hub is optional: without one, neither this nor ReopenOnChangesOf does anything.
    if (m_context.refresh)
        m_context.refresh->announce(table, this);
}

void TfrmRoot::ReopenOnChangesOf(const QStringList& tables, std::function<void()> reopen)
{
    if (m_context.refresh)
        m_context.refresh->subscribe(this, tables, std::move(reopen));
}

bool TfrmRoot::ownsAction(const QAction* action) const
{
    if (owningForm(action->parent()) == this)
        return true;
    // An action created by another object still belongs to this form when one of the form's
    // widgets, such as a tool button or menu, shows it.
    const QList<QObject*> users = action->associatedObjects();
    return std::any_of(users.begin(), users.end(), [this](QObject* user) { return owningForm(user) == this; });
}

// Returns false when a bound field or a typed date refuses its text. The connection made in
// makeAction ignores the result; it is eventFilter that uses it to stop an action before it is
// triggered.
bool TfrmRoot::commitPendingInput()
{
    for (grid::DataGridView* grid : findChildren<grid::DataGridView*>()) {
        if (owningForm(grid) == this)
            grid->commitEditor();
    }
    bool taken = true;
    for (grid::FieldBinder* binder : findChildren<grid::FieldBinder*>()) {
        // The call stands left of taken so that it is made even after an earlier refusal; the
        // other way round, the first refused field would keep the later ones from being written.
        if (owningForm(binder) == this)
            taken = binder->commitPending() && taken;
    }
    // Date edits bound to no field (a query's period) take their typed date too.
    for (QDateTimeEdit* edit : findChildren<QDateTimeEdit*>()) {
        if (auto* typed = dynamic_cast<grid::TypedDateInput*>(edit); typed && owningForm(edit) == this)
            taken = typed->commitTyped() && taken;
    }
    return taken;
}

bool TfrmRoot::eventFilter(QObject* watched, QEvent* event)
{
    // What is still being typed is written before an action of this window runs, whichever way
    // it is triggered: a shortcut, a click on a tool button or menu item (which take no focus from
    // the control being edited), or a click on a button that takes the focus from it. A date
    // refused on the way stops the action: the window stays on the date.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        // The focus is already on its way out, so a refusal is only noted here. The mouse press
        // that caused the move reaches its target afterwards and is dealt with below.
        auto* typed = dynamic_cast<grid::TypedDateInput*>(watched);
        if (typed && owningForm(watched) == this && !typed->commitTyped())
            m_refusedOnClick = static_cast<QWidget*>(watched);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress && m_refusedOnClick && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == window()) {
        // The note is cleared by the first press in this window, whatever it hits, so one refusal
        // blocks one click at most. A press on a button is swallowed and the focus goes back to
        // the date; a press elsewhere goes through.
        const QPointer<QWidget> refused = std::exchange(m_refusedOnClick, nullptr);
        if (qobject_cast<QAbstractButton*>(watched)) {
            if (refused)
                refused->setFocus();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Shortcut) {
        // Swallowing the shortcut event keeps the action from being triggered at all.
        if (auto* a = qobject_cast<QAction*>(watched); a && ownsAction(a) && !commitPendingInput())
            return true;
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease && (qobject_cast<QToolButton*>(watched) || qobject_cast<QMenu*>(watched))) {
        if (owningForm(watched) == this && !commitPendingInput()) {
            // The release that would have ended the click is swallowed, so the button has to be
            // raised and the menu closed by hand; otherwise they would stay pressed or open.
            if (auto* button = qobject_cast<QToolButton*>(watched))
                button->setDown(false);
            else
                static_cast<QMenu*>(watched)->close();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    // The form sees a key before its controls do, once: when it reaches the focused control of
    // this form (or the form itself while none of its controls has the focus), not again while it
    // travels up to the parents. Windows it opened keep their own keys.
    QWidget* focus = QApplication::focusWidget();
    // With the focus in a dialog this form opened, first is the form itself, so a key going to the
    // dialog's control does not match and passes untouched.
    QWidget* first = focus && isOwnControl(this, focus) ? focus : this;
    if (watched != first)
        return QDialog::eventFilter(watched, event);
    // True keeps the key from the control; false lets the control handle it as usual.
    return FormKeyDown(first, static_cast<QKeyEvent*>(event));
}

bool TfrmRoot::moveFocus(bool forward)
{
    return focusNextPrevChild(forward);
}

bool TfrmRoot::isBoundControl(const QWidget* control) const
{
    for (grid::FieldBinder* binder : findChildren<grid::FieldBinder*>()) {
        if (owningForm(binder) == this && binder->binds(control))
            return true;
    }
    return false;
}

bool TfrmRoot::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // Other flags, such as the one for the numeric keypad, are masked out so that they do not
    // spoil the comparison below.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) && (key->key() == Qt::Key_A || key->key() == Qt::Key_Z)) {
        // Maintenance tools: administrators only.
        if (!m_context.SessionUser.isSystemAdmin || !m_context.services)
            return true;
        if (key->key() == Qt::Key_A)
            m_context.services->openSqlEditor(*this);
        else
            m_context.services->openUpgradeBuilder(*this);
        return true;
    }
    // An open cell editor takes the keys as its grid does; a combo box counts for its edit field.
    QWidget* control = focused;
    if (QAbstractItemView* view = editedView(focused)) {
        control = view;
    } else if (QComboBox* combo = enclosingCombo(focused)) {
        // Its open list keeps every key (choosing, closing, moving in the list).
        if (combo->view() && combo->view()->isVisible())
            return false;
        control = combo;
    }
    // The focus moves on from the control (a cell editor is written and closed first).
    const auto move = [&](bool forward) {
        if (control != focused)
            control->setFocus();
        moveFocus(forward);
    };
    const bool memo = qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control);
    const bool tree = qobject_cast<QTreeView*>(control) != nullptr;
    auto* table = qobject_cast<QTableView*>(control);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A memo needs Enter for a new line, and trees and tables handle it themselves. Elsewhere
        // it moves on to the next control.
        if (memo || tree || table)
            return false;
        // UpKey holds the direction of the last move by key: false after Enter or Down, true after
        // Up. It is set before the move, so code that runs on the focus change reads the new
        // direction.
        UpKey = false;
        move(true);
        return true;
    case Qt::Key_Escape:
        // An open combo list has already returned above, so Escape there does not close the
        // window.
        close();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool up = key->key() == Qt::Key_Up;
        // Alt with an arrow is left to the control, since it opens the list of a combo box.
        if (memo || tree || (key->modifiers() & Qt::AltModifier))
            return false;
        if (table) {
            // Down stays with the table. Up leaves it only from the first row or when there is no
            // current row, whose index is -1.
            if (!up || table->currentIndex().row() > 0)
                return false;
        } else if (auto* list = qobject_cast<QListView*>(control)) {
            // A list gives up the key at its ends. With five rows last is 4, so Down on row 4 and
            // Up on row 0 move the focus on. In an empty list row and last are both -1, and either
            // key leaves it.
            const int row = list->currentIndex().row();
            const int last = list->model() ? list->model()->rowCount() - 1 : -1;
            if ((up && row > 0) || (!up && row < last))
                return false;
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // A bound combo box steps through its items.
            if (isBoundControl(combo))
                return false;
        } else if (qobject_cast<QAbstractItemView*>(control)) {
            return false;
        }
        UpKey = up;
        move(!up);
        return true;
    }
    default:
        return false;
    }
}

void TfrmRoot::initDbGrid(grid::DataGridView* grid, const QString& dataNo)
{
    if (!grid || !grid->dataSetModel())
        return;
    const QList<metadata::ModuleColumn> columns = metadata::ModuleGridColumns(connection(), dataNo);
    // Without stored columns the grid keeps the columns and tags it has.
    if (columns.isEmpty())
        return;
    QList<grid::ColumnSpec> columnSpecs;
    QVariantList tags;
    for (const metadata::ModuleColumn& c : columns) {
        columnSpecs.append(c.columnSpec);
        tags.append(c.serialNo);
    }
    grid->dataSetModel()->setColumns(columnSpecs);
    grid->applyColumnLayout();
    applyRowNumberTitle(grid);
    grid->setProperty(kColumnTags, tags);
    // More than two shown columns: the first two shown stay in place (hidden ones among them too).
    int shown = 0;
    int frozen = 0;
    // Only visible columns raise the count. With A shown, B hidden, C and D shown, the count
    // reaches 2 at index 2, so frozen becomes 3 and takes in B. The total of 3 is more than two,
    // so those three columns are frozen; with D hidden as well, none would be.
    for (int i = 0; i < columnSpecs.size(); ++i) {
        if (columnSpecs[i].visible && ++shown == 2)
            frozen = i + 1;
    }
    grid->setFrozenColumns(shown > 2 ? frozen : 0);
}

void TfrmRoot::SaveGridLayout(grid::DataGridView* grid, const QString& dataNo)
{
    if (!m_context.SessionUser.isSystemAdmin) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    if (!grid || !grid->dataSetModel())
        return;
    const QVariantList tags = grid->property(kColumnTags).toList();
    const QHeaderView* header = grid->horizontalHeader();
    const auto& columnSpecs = grid->dataSetModel()->columns();
    QList<metadata::ArrangedColumn> arranged;
    QList<int> logicals;
    // arranged follows the order on screen, while logicals remembers which model column stands at
    // each place, so that the returned serials can be put back by logical index.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        metadata::ArrangedColumn column;
        // A column without a tag goes in with serial 0.
        column.serialNo = logical < tags.size() ? tags[logical].toInt() : 0;
        // A hidden column keeps the width it had.
        column.width = grid->isColumnHidden(logical) ? columnSpecs[logical].width : grid->columnWidth(logical);
        arranged.append(column);
        logicals.append(logical);
    }
    // Checked before anything is written: a DataNo without a row in XTSqlField saves no layout.
    if (QueryFirstValue(connection(), QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo=?"), {dataNo}).toInt() == 0) {
        ShowInfo(Translate("该模块没有SQL语句") + Translate("！"));
        return;
    }
    const QList<int> serials = metadata::SaveGridLayout(connection(), dataNo, arranged);
    QVariantList newTags = tags;
    // Relies on one serial for each arranged column, in the same order. With logical columns 2, 0,
    // 1 on screen and serials 1, 2, 3 returned, column 2 gets 1, column 0 gets 2 and column 1 gets
    // 3. The next save needs these renewed tags to name the stored columns.
    for (int i = 0; i < logicals.size(); ++i) {
        if (logicals[i] < newTags.size())
            newTags[logicals[i]] = serials[i];
    }
    grid->setProperty(kColumnTags, newTags);
}

bool TfrmRoot::ShowFilterDialog(QString& condition, QString& explanation)
{
    condition.clear();
    explanation.clear();
    try {
        data::DataSet fields;
        fields.open(connection(), QStringLiteral("SELECT * FROM XTFCondition WHERE ModuleNo=? ORDER BY FieldsName"), {strModuleNo});
        // The captions are shown in the session language; the rows are never written back.
        for (fields.first(); !fields.eof(); fields.next())
            fields.setValue(QStringLiteral("CFieldName"), Translate(fields.value(QStringLiteral("CFieldName")).toString()));
        fields.checkBrowseMode();
        fields.first();
        // The condition 1=2 gives the columns without any rows. The data set is opened once and
        // stays open, so condition rows left in it are offered again the next time.
        if (!dtsQuery.isActive())
            dtsQuery.open(connection(), QStringLiteral("SELECT * FROM XTFilterTemp WHERE 1=2"));
        if (!m_context.services)
            return false;
        QString sql;
        QString explain;
        // A cancelled dialog leaves the caller's condition as it was.
        if (!m_context.services->runFilterDialog(*this, fields, dtsQuery, sql, explain))
            return false;
        condition = metadata::StripLeadingConnective(sql);
        explanation = explain;
        return true;
    } catch (const std::exception&) {
        condition.clear();
        explanation.clear();
        return false;
    }
}

void TfrmRoot::ClearEditControls()
{
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // The line edits inside combo boxes and spin or date edits are passed over; their owners
        // are reset by the loops below.
        if (!qobject_cast<QComboBox*>(edit->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            edit->clear();
    }
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        memo->clear();
    for (QTextEdit* memo : findChildren<QTextEdit*>())
        memo->clear();
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->isEditable())
            combo->clearEditText();
        // Runs for editable and fixed lists alike: clearing the edit text alone would leave an
        // item selected.
        combo->setCurrentIndex(-1);
    }
    for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>())
        spin->clear();
    for (QListWidget* list : findChildren<QListWidget*>())
        list->clearSelection();
}

void TfrmRoot::BuildPrintMenu()
{
    suiPrintMenu->clear();
    if (PrintService* print = printService()) {
        // The templates of the screen's language (names the table leaves as they are) come first;
        // a name that reads like another's once translated (a window's Chinese and English twins)
        // says which language it prints in.
        std::vector<PrintTemplate> rows = print->templates(connection(), strModuleNo);
        // The partition is stable, so within each of the two groups the templates stay in the
        // order the service gave.
        std::stable_partition(rows.begin(), rows.end(), [](const PrintTemplate& row) { return Translate(row.reportName) == row.reportName; });
        QStringList shown;
        for (const PrintTemplate& row : rows)
            shown << Translate(row.reportName);
        for (size_t i = 0; i < rows.size(); ++i) {
            const PrintTemplate& row = rows[i];
            QString name = shown.at(qsizetype(i));
            // Only the template whose name was changed by translation gets the suffix. If it and
            // its twin both read the same, the count is 2 and the one stored under that very name
            // stays plain.
            if (name != row.reportName && shown.count(name) > 1)
                name += QStringLiteral(" (") + Translate("中文") + QLatin1Char(')');
            QAction* item = suiPrintMenu->addAction(name);
            // The object name carries the template's key: PrintMenuClick cuts the reportNo out of
            // it and PrintDefault finds the item by it. The untranslated name travels as data and
            // becomes the title of the printout.
            item->setObjectName(QStringLiteral("Pm") + row.reportNo);
            item->setData(row.reportName);
            connect(item, &QAction::triggered, this, [this, item] { PrintMenuClick(item); });
        }
    }
    suiPrintMenu->addSeparator()->setObjectName(QStringLiteral("-"));
    QAction* designer = suiPrintMenu->addAction(Translate("报表设计器"));
    designer->setObjectName(QStringLiteral("Designer"));
    connect(designer, &QAction::triggered, this, [this, designer] { PrintMenuClick(designer); });
}

PrintService* TfrmRoot::printService() const
{
    return m_context.services ? m_context.services->printService() : nullptr;
}

void TfrmRoot::AssignReportVariables(report::ReportInput& input)
{
    input.variables.insert(QString::fromUtf8("操作员"), m_context.SessionUser.UserName);
}

report::ReportInput TfrmRoot::PrintData()
{
    report::ReportInput input;
    if (frDBDataSet1) {
        // The window owns the line source and the input holds only a pointer to it. The pointer is
        // good until the next PrintData call or the end of the window, so an input must not be
        // kept longer.
        m_printLines = std::make_unique<report::DataSetReportSource>(*frDBDataSet1);
        input.lines = m_printLines.get();
    }
    return input;
}

void TfrmRoot::PrintMenuClick(QAction* item)
{
    PrintService* print = printService();
    if (!item || !CanPrint() || !print)
        return;
    if (item->objectName() == QLatin1String("Designer")) {
        print->manageTemplates(connection(), strModuleNo, PrintData(), this);
        // Templates may have been added, renamed or deleted.
        BuildPrintMenu();
        // Rebuilding the menu has deleted its old items, the clicked one among them, so item must
        // not be used from here on.
        return;
    }
    // What follows the two letters is the reportNo: Pm17 prints template 17.
    if (!item->objectName().startsWith(QLatin1String("Pm")))
        return;
    report::ReportInput input = PrintData();
    AssignReportVariables(input);
    input.title = item->data().toString();
    QString error;
    // A template deleted meanwhile prints nothing and gives no reason.
    if (!print->printTemplate(connection(), item->objectName().mid(2), input, m_context.AccountOptions.PrintPrivew, this, &error) &&
        !error.isEmpty())
        ShowError(Translate("打印失败"), error);
}

report::DefaultTemplateTexts TfrmRoot::DefaultPrintTexts()
{
    // An English label's value follows it after a blank.
    const auto label = [](const QString& chinese) {
        const QString text = Translate(chinese);
        return text.endsWith(QLatin1Char(':')) ? text + QLatin1Char(' ') : text;
    };
    report::DefaultTemplateTexts texts;
    // The texts the structure starts with serve as the keys for the translation.
    texts.totalLabel = Translate(texts.totalLabel);
    texts.printedBy = label(texts.printedBy);
    texts.printDate = label(texts.printDate);
    if (SessionLanguage() == 1)
        texts.pageText = QStringLiteral("Page [Page] of [TotalPages]");
    return texts;
}

void TfrmRoot::PrintDefault()
{
    PrintService* print = printService();
    if (!CanPrint() || !print)
        return;
    const std::vector<PrintTemplate> rows = print->templates(connection(), strModuleNo);
    if (!rows.empty()) {
        // A window's system templates come as twins, Chinese and English: the first template
        // named in the session's language is the default (a name the table leaves as it is).
        const auto inLanguage = std::find_if(rows.begin(), rows.end(),
                                             [](const PrintTemplate& row) { return Translate(row.reportName) == row.reportName; });
        // The menu is rebuilt first so that it holds an item for the chosen template, and printing
        // then takes the same path as a click. If no name is in the session's language, the first
        // template is used. An item that is not found gives null, which PrintMenuClick ignores.
        BuildPrintMenu();
        PrintMenuClick(suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm") + (inLanguage != rows.end() ? *inLanguage : rows.front()).reportNo));
        return;
    }
    // Without any template a layout is made from the grid's columns as they now stand, or from an
    // empty list when the window has no printGrid.
    const report::ReportTemplate layout =
        report::defaultTemplate(printGrid ? GridPrintColumns(*printGrid) : std::vector<report::GridColumnInfo>{}, {}, DefaultPrintTexts());
    report::ReportInput input = PrintData();
    AssignReportVariables(input);
    input.title = strModuleCName.isEmpty() ? windowTitle() : strModuleCName;
    QString error;
    // A failure is shown here even when no reason came with it, unlike in PrintMenuClick.
    if (!print->printLayout(layout.toBytes(), input, m_context.AccountOptions.PrintPrivew, this, &error))
        ShowError(Translate("打印失败"), error);
}

void TfrmRoot::ExportGrid(grid::DataGridView* grid, const QString& title, const std::function<bool(int row)>& exportsRow)
{
    if (!grid || !m_context.dialogs)
        return;
    if (!grid->dataSetModel())
        return;
    std::vector<int> order;
    // The order lists model columns as the operator has arranged them; hidden ones are in the list
    // too.
    for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual)
        order.push_back(grid->horizontalHeader()->logicalIndex(visual));
    const gridexport::GridExportSource source(*grid->dataSetModel(), order, exportsRow);
    gridexport::ExportGridAsk(*m_context.dialogs, this, source, title);
}

} // namespace lumora::forms
