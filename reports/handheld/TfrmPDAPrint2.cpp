/*
 * Shows the handheld print server's window and ties its parts together: the TCP server passes each
 * request line to the printing object, which reports back through the window's log. Showing the
 * window starts the server if both address and port are saved; closing it stops the server. Saving
 * new settings starts the server on them first and writes them to the ini file afterwards. Editing
 * a template takes the same request path as a terminal's line, only with the design flag set.
 */
#include "reports/handheld/TfrmPDAPrint2.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "reports/templates/TfrmReportDesign.h"

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initHandheldResource()
{
    Q_INIT_RESOURCE(handheld);
}

namespace lumora::reports {

namespace {

const QString kSection = QStringLiteral("SysSet");
const QString kAddressKey = QStringLiteral("IP");
const QString kPortKey = QStringLiteral("Port");

// Until the operator saves a setting: every local address, on a port an unprivileged program may
// open.
const QString kDefaultAddress = QStringLiteral("0.0.0.0");
const QString kDefaultPort = QStringLiteral("9201");

// The log keeps the latest lines only: a server left running for weeks, or flooded, does not grow
// without end.
constexpr int kLogLines = 5000;

QPixmap handheldPicture()
{
    initHandheldResource();
    QSvgRenderer svg(QStringLiteral(":/handheld/PDA.svg"));
    QPixmap picture(svg.defaultSize());
    // A new pixmap has undefined content, so it is cleared before the drawing goes on top.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg.render(&painter);
    return picture;
}

QLabel* caption(QWidget* owner, const char* name, const char* text)
{
    auto* label = forms::Named<QLabel>(owner, name);
    label->setText(QString::fromUtf8(text));
    return label;
}

} // namespace

TfrmPDAPrint2::TfrmPDAPrint2(const forms::FormContext& context, HandheldSetup setup, QWidget* parent)
    : TfrmRootMDI(context, parent)
    , m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("frmPDAPrint2"));
    setWindowTitle(QString::fromUtf8("PDA掌上电脑点货"));

    Memo1 = forms::NamedMemo(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(kLogLines);
    suiEdit1 = forms::NamedLineEdit(this, "suiEdit1");
    suiEdit1->setText(kDefaultAddress);
    suiEdit2 = forms::NamedLineEdit(this, "suiEdit2");
    suiEdit2->setText(kDefaultPort);
    suiButton1 = forms::NamedButton(this, "suiButton1", "保存");
    suiComboBox1 = forms::Named<QComboBox>(this, "suiComboBox1");
    // The items go in as the untranslated captions; FormShow translates them later, once the base
    // class has done its own part.
    for (const PdaDocumentKind& kind : PdaDocumentKinds())
        suiComboBox1->addItem(kind.caption);
    suiComboBox1->setCurrentIndex(0);
    spbtSave = forms::NamedButton(this, "spbtSave", "修改打印样式");
    lblPicture = forms::Named<QLabel>(this, "lblPicture");
    lblPicture->setPixmap(handheldPicture());

    auto* settings = new QGridLayout;
    settings->addWidget(caption(this, "Label1", "主机 IP"), 0, 0);
    settings->addWidget(suiEdit1, 0, 1);
    settings->addWidget(caption(this, "Label2", "主机端口"), 0, 2);
    settings->addWidget(suiEdit2, 0, 3);
    settings->addWidget(suiButton1, 0, 4);
    settings->addWidget(caption(this, "Label3", "打印样式"), 1, 0);
    settings->addWidget(suiComboBox1, 1, 1);
    settings->addWidget(spbtSave, 1, 2, 1, 2);
    settings->setColumnStretch(1, 1);
    auto* note = new QHBoxLayout;
    note->addWidget(lblPicture);
    QLabel* explanation = caption(this, "Label4", "手持PDA可通过WIFI、3G点货并自动打印。");
    explanation->setWordWrap(true);
    note->addWidget(explanation, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addLayout(note);
    layout->addWidget(Memo1, 1);

    const forms::FormOperator& user = context.SessionUser;
    // The log callback writes to Memo1, so the memo has to exist before any request is handled.
    m_printing = std::make_unique<HandheldPrinting>(connection(), user.sessionUser(), m_setup.folders,
                                                    [this](const QString& line) { log(line); });
    // The save function is handed through unchanged, so where an edited template is stored is
    // decided by the printing object and not by this window.
    m_printing->setDesigner([this](const QByteArray& bytes, const QString& name, const report::ReportInput& data,
                                   const std::function<bool(const QByteArray&)>& save) {
        WidgetReportDesignUi ui(this, m_printing->engine(), [](const QString& text) { return Translate(text); });
        ui.design(bytes, name, data, save);
    });
    // A terminal's line always prints (design is false); only the window's own button opens the
    // designer. Refused connections never reach the printing object and are logged with the peer
    // in brackets.
    TcpServer1 = new HandheldPrintServer(
        [this](const QString& line) { HandlePdaRequest(line, false); },
        [this](PdaRefusal refusal, const QString& peer) { log(PdaRefusalText(refusal) + QStringLiteral(" (") + peer + QLatin1Char(')')); },
        this);

    connect(suiButton1, &QPushButton::clicked, this, &TfrmPDAPrint2::suiButton1Click);
    connect(spbtSave, &QPushButton::clicked, this, &TfrmPDAPrint2::spbtSaveClick);
}

TfrmPDAPrint2::~TfrmPDAPrint2() = default;

void TfrmPDAPrint2::FormShow()
{
    TfrmRootMDI::FormShow();
    // From here on the current text may be a translation, which is why the lookup by caption
    // accepts both forms.
    TranslateComboBox(suiComboBox1);
    const IniFile ini(m_setup.configIniPath);
    const QString address = ini.readString(kSection, kAddressKey);
    const QString port = ini.readString(kSection, kPortKey);
    // With either setting missing the server stays off and both edits keep their defaults, even if
    // the other setting was saved. The operator starts it by pressing the save button.
    if (address.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请设置"), QStringLiteral("【"), QStringLiteral("IP"), QStringLiteral("】"), QStringLiteral("！")}));
        return;
    }
    if (port.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请设置"), QStringLiteral("【"), QStringLiteral("端口"), QStringLiteral("】"), QStringLiteral("！")}));
        return;
    }
    suiEdit1->setText(address);
    suiEdit2->setText(port);
    startServer(address, port);
}

void TfrmPDAPrint2::FormClose()
{
    // Stopped before the base class closes the window, so no further request arrives for a closing
    // form.
    TcpServer1->stop();
    TfrmRootMDI::FormClose();
}

// Shows the reason itself when starting fails, so callers only need to stop on false.
bool TfrmPDAPrint2::startServer(const QString& address, const QString& port)
{
    QString error;
    if (TcpServer1->start(address, port, &error))
        return true;
    ShowError(Translate("出错原因") + Translate("：") + error);
    return false;
}

void TfrmPDAPrint2::suiButton1Click()
{
    // Spaces around the input are dropped before the check, so a field of blanks counts as empty
    // and the trimmed text is what gets used and stored.
    const QString address = suiEdit1->text().trimmed();
    const QString port = suiEdit2->text().trimmed();
    if (address.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("IP"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        suiEdit1->setFocus();
        return;
    }
    if (port.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("Port"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        suiEdit2->setFocus();
        return;
    }
    // The settings are kept only once the server listens on them.
    if (!startServer(address, port))
        return;
    IniFile ini(m_setup.configIniPath);
    // A failed address write skips the port write. The server has already been started at this
    // point and is left running; only the saving is reported as failed.
    if (!ini.writeString(kSection, kAddressKey, address) || !ini.writeString(kSection, kPortKey, port))
        ShowError(Translate("保存失败"), ini.fileName());
}

void TfrmPDAPrint2::spbtSaveClick()
{
    // Null when the text matches no caption, for instance when nothing is selected; the click then
    // does nothing.
    const PdaDocumentKind* kind = FindPdaDocumentKindByCaption(suiComboBox1->currentText());
    if (!kind)
        return;
    QString orderNo;
    try {
        // The designer needs a real document for its data, and the lowest number of the kind's
        // table serves as the sample. A database error goes to the log rather than out of the
        // click handler.
        orderNo = m_printing->LowestOrderNo(*kind);
    } catch (const db::DbException& e) {
        log(e.errorText());
        return;
    }
    // Builds the line a terminal would send: digit 2 and number "A100" give "2A100".
    HandlePdaRequest(kind->digit + orderNo, true);
}

void TfrmPDAPrint2::HandlePdaRequest(const QString& line, bool design)
{
    m_printing->HandlePdaRequest(line, design);
}

void TfrmPDAPrint2::log(const QString& line)
{
    // Past kLogLines blocks the memo drops its oldest line for each new one.
    Memo1->appendPlainText(line);
}

} // namespace lumora::reports
