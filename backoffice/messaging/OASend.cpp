/*
 * Lets an operator send one message to several others by moving rows between two in-memory lists.
 * IniForm fills both through openLists: the left with every operator, the right open but empty.
 * The move buttons and double clicks go through MoveDts, which copies a row to the other list and
 * takes it out of the first, so an operator stands in one list at a time. btnSendClick reads the
 * recipients' numbers from the right list, hands them with the texts to SendMessage and then
 * reopens the lists for the next message.
 */
#include "backoffice/messaging/OASend.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/messaging/Messaging.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::messaging {

namespace {

// Both lists use this one query with a different condition in %1, so they have the same columns
// and MoveDts can copy field by field. UserNo breaks ties between equal codes, which keeps the
// order stable.
const QString kOperators = QStringLiteral("SELECT UserNo, UserCode, UserName FROM JBUser WHERE %1 ORDER BY UserCode, UserNo");

// The grid shows code and name only; UserNo stays unseen in the rows, where recipientNos reads it.
grid::DataGridView* operatorGrid(QWidget* parent, const char* name, data::DataSet* rows)
{
    auto* view = new grid::DataGridView(parent);
    view->setObjectName(QLatin1String(name));
    auto* model = new grid::DataSetModel(rows, view);
    // A double click on a row moves it, so the cells must not open for editing.
    model->setReadOnly(true);
    model->setColumns({metadata::MakeColumn(QStringLiteral("UserCode"), Translate("操作员编号"), 110, true, true),
                       metadata::MakeColumn(QStringLiteral("UserName"), Translate("操作员名称"), 130, true, true)});
    view->setDataSetModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    return view;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog, Enter presses an auto-default button; with this off, Enter in the subject line
    // does not move rows or send.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmOASend::TfrmOASend(const forms::FormContext& context, QWidget* owner)
    : TfrmRootDialog(context, owner)
{
    setObjectName(QStringLiteral("frmOASend"));
    setWindowTitle(QString::fromUtf8("OA信息发送"));
    resize(780, 500);

    auto* candidates = new QGroupBox(QString::fromUtf8("系统操作员列表"), this);
    candidates->setObjectName(QStringLiteral("gbUser"));
    dbgUser = operatorGrid(candidates, "dbgUser", &dtsUser);
    (new QVBoxLayout(candidates))->addWidget(dbgUser);
    auto* recipients = new QGroupBox(QString::fromUtf8("信息接收员列表"), this);
    recipients->setObjectName(QStringLiteral("gbReceive"));
    dbgReceive = operatorGrid(recipients, "dbgReceive", &dtsReceive);
    (new QVBoxLayout(recipients))->addWidget(dbgReceive);

    auto* moves = new QVBoxLayout;
    btnAdd = button(this, QStringLiteral(">"), "btnAdd");
    btnAddAll = button(this, QStringLiteral(">>"), "btnAddAll");
    btnRemove = button(this, QStringLiteral("<"), "btnRemove");
    btnRemoveAll = button(this, QStringLiteral("<<"), "btnRemoveAll");
    moves->addStretch();
    for (QPushButton* b : {btnAdd, btnAddAll, btnRemove, btnRemoveAll})
        moves->addWidget(b);
    moves->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(candidates, 1);
    lists->addLayout(moves);
    lists->addWidget(recipients, 1);

    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    EdtMsg = new QPlainTextEdit(this);
    EdtMsg->setObjectName(QStringLiteral("EdtMsg"));
    EdtMsg->setToolTip(QStringLiteral("Ctrl+Enter"));
    auto* subjectLine = new QHBoxLayout;
    subjectLine->addWidget(new QLabel(QString::fromUtf8("主题"), this));
    subjectLine->addWidget(edtSubject, 1);
    auto* messageLine = new QHBoxLayout;
    auto* contentLabel = new QLabel(QString::fromUtf8("内容"), this);
    contentLabel->setAlignment(Qt::AlignTop);
    messageLine->addWidget(contentLabel);
    messageLine->addWidget(EdtMsg, 1);

    btnSend = button(this, QString::fromUtf8("发 送"), "btnSend");
    btnQuit = button(this, QString::fromUtf8("退 出"), "btnQuit");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSend);
    bottom->addWidget(btnQuit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 3);
    layout->addLayout(subjectLine);
    layout->addLayout(messageLine, 2);
    layout->addLayout(bottom);

    // Both directions use the same two methods with the sets swapped.
    connect(btnAdd, &QPushButton::clicked, this, [this] { MoveDts(dtsUser, dtsReceive); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { MoveAll(dtsUser, dtsReceive); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { MoveDts(dtsReceive, dtsUser); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { MoveAll(dtsReceive, dtsUser); });
    // The clicked index is dropped: MoveDts takes the set's current record.
    connect(dbgUser, &QAbstractItemView::doubleClicked, this, [this] { MoveDts(dtsUser, dtsReceive); });
    connect(dbgReceive, &QAbstractItemView::doubleClicked, this, [this] { MoveDts(dtsReceive, dtsUser); });
    connect(btnSend, &QPushButton::clicked, this, &TfrmOASend::btnSendClick);
    connect(btnQuit, &QPushButton::clicked, this, &QWidget::close);
}

// A failed load is reported and not passed on, so IniForm still returns normally. For a closed set
// recipientNos gives an empty list, and sending stops there.
void TfrmOASend::IniForm()
{
    TfrmRootDialog::IniForm();
    try {
        openLists();
    } catch (const std::exception& error) {
        // A database exception carries its own error text; other exceptions are shown by their
        // what() text.
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！"),
                  dbError ? dbError->errorText() : QString::fromUtf8(error.what()));
    }
}

void TfrmOASend::openLists()
{
    dtsUser.open(connection(), kOperators.arg(QStringLiteral("1=1")));
    TranslateAdminName(dtsUser, QStringLiteral("UserName"));
    // 1=2 matches no row: the set is open and has its fields but starts empty, which MoveDts needs
    // in order to append to it.
    dtsReceive.open(connection(), kOperators.arg(QStringLiteral("1=2")));
    // The recipients are moved in one by one: the built-in administrator is shown by name in
    // whichever row he lands.
    if (SessionLanguage() == LanguageEnglish)
        dtsReceive.field(QStringLiteral("UserName")).setDisplayTranslator([](const QString& name) { return AdminDisplayName(name); });
}

void TfrmOASend::MoveDts(data::DataSet& from, data::DataSet& to)
{
    // Nothing happens when either set is closed or no row is current, so a click with an empty
    // list does nothing.
    if (!from.isActive() || !to.isActive() || from.isEmpty() || from.recNo() < 0)
        return;
    to.append();
    for (const char* field : {"UserCode", "UserName", "UserNo"})
        to.setValue(QLatin1String(field), from.value(QLatin1String(field)));
    to.post();
    // Removed last, because the values above are read from this row while it is current.
    from.remove();
}

void TfrmOASend::MoveAll(data::DataSet& from, data::DataSet& to)
{
    if (!from.isActive())
        return;
    while (!from.isEmpty()) {
        // Starting from the first row each time keeps the order: A, B, C arrive as A, B, C at the
        // end of the other list.
        from.first();
        MoveDts(from, to);
    }
}

QStringList TfrmOASend::recipientNos() const
{
    QStringList numbers;
    if (!dtsReceive.isActive())
        return numbers;
    // The field index is looked up once, and valueAt reads the rows by position, so the current
    // row need not move.
    const int field = dtsReceive.fieldIndex(QStringLiteral("UserNo"));
    for (int row = 0; row < dtsReceive.recordCount(); ++row)
        numbers << dtsReceive.valueAt(row, field).toString();
    return numbers;
}

// Content and recipients are required; an empty subject is sent as it is. The content is checked
// first, so with both absent only that message appears.
void TfrmOASend::btnSendClick()
{
    if (EdtMsg->toPlainText().isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("发送内容"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        EdtMsg->setFocus();
        return;
    }
    const QStringList recipients = recipientNos();
    if (recipients.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("信息接收员"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        return;
    }
    try {
        SendMessage(connection(), context().SessionUser.UserNo, recipients, edtSubject->text(), EdtMsg->toPlainText());
    } catch (const std::exception& error) {
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        ShowError(JoinPhrases({Translate("发送"), Translate("失败")}) + Translate("！"), Translate("出错原因") + Translate("：")
                  + (dbError ? dbError->errorText() : QString::fromUtf8(error.what())));
        // Leaving here keeps the recipients and both texts, so the operator can try again without
        // entering them anew.
        return;
    }
    ShowInfo(Translate(QString::fromUtf8("【OA】发送成功!")));
    // The message has already gone out at this point, so a failure to reopen the lists gets its
    // own message and the texts are still cleared below.
    try {
        openLists();
    } catch (const std::exception& error) {
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！"),
                  dbError ? dbError->errorText() : QString::fromUtf8(error.what()));
    }
    edtSubject->clear();
    EdtMsg->clear();
}

bool TfrmOASend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtMsg && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & Qt::ControlModifier)) {
            btnSendClick();
            // True stops the key here, so the editor does not get it after the send; Enter without
            // Ctrl goes on to the base filter.
            return true;
        }
    }
    return TfrmRootDialog::eventFilter(watched, event);
}

} // namespace lumora::messaging
