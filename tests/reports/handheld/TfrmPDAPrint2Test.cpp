#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/words/AmountInWords.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/ScriptedMessageService.h"
#include "reports/handheld/TfrmPDAPrint2.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/reports/handheld/TerminalClient.h"
#include "tests/support/DemoSetTest.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::reports;

namespace {

const QString kSection = QStringLiteral("SysSet");

struct KindCase {
    char digit;
    const char* table;
    const char* caption;
};

const KindCase kKinds[] = {{'1', "CKXSCheck", "销售出库单"}, {'2', "CKMove", "调拨单"}, {'3', "CKCheck", "盘点单"}};

// What the server printed: the texts of every page, and the PDF the print was written to.
struct PrintedReport {
    QString texts;
    QString pdf;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The handheld print server window over the demonstration set (its documents of November 2026),
// configured to listen on 127.0.0.1, printing into PDF files. A print runs an event loop of its
// own, as spooling to a printer may, so requests arriving meanwhile would be served inside it if
// the window let them.
class TfrmPDAPrint2Test : public test::DemoSetTest {
protected:
    void SetUp() override
    {
        test::DemoSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.services = &formServices;
        form.dialogs = &dialogs;
        iniPath = QDir(home.path()).filePath(QStringLiteral("ConfigServer.ini"));
        port = test::FreePort();
        IniFile ini(iniPath);
        ini.writeString(kSection, QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
        ini.writeString(kSection, QStringLiteral("Port"), QString::number(port));
    }
    void TearDown() override
    {
        window.reset();
        test::DemoSetTest::TearDown();
    }

    TfrmPDAPrint2& open()
    {
        window = std::make_unique<TfrmPDAPrint2>(form, HandheldSetup{iniPath, {home.path(), QStringLiteral(LUMORA_BUILD_DATA_DIR)}});
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->printing().setPrinter([this](const report::PreparedReport& report, QString* error) { return print(report, error); });
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    bool print(const report::PreparedReport& report, QString* error)
    {
        mostAtOnce = std::max(mostAtOnce, ++running);
        QTest::qWait(20);
        PrintedReport printedReport;
        for (const report::PreparedPage& page : report.pages)
            printedReport.texts += page.texts().join(u'|') + u'|';
        printedReport.pdf = QDir(pdfs.path()).filePath(QStringLiteral("print-%1.pdf").arg(printed.size() + 1));
        const bool written = report::writePdf(report, printedReport.pdf, error);
        printed.push_back(printedReport);
        --running;
        return written;
    }

    // One terminal's request; returns once the server has closed the connection and dealt with it.
    void request(const QByteArray& bytes, int timeoutMs = 3000)
    {
        test::Terminal terminal(port);
        terminal.send(bytes);
        EXPECT_TRUE(terminal.closedByServer(timeoutMs)) << bytes.left(40).toStdString();
        QCoreApplication::processEvents();
    }

    QStringList logLines() const { return window->Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

    // Terminals that all connect, then all send their lines: a document of every kind, approved or
    // not, then the same again. Each is printed once, never two at a time.
    void printAtOnce(int terminalCount)
    {
        QStringList kinds;
        for (const KindCase& kind : kKinds)
            for (const int checkFlag : {0, 1})
                kinds << QLatin1Char(kind.digit) + orderNo(QLatin1String(kind.table), checkFlag);
        QStringList requested;
        for (int i = 0; i < terminalCount; ++i)
            requested << kinds.at(i % kinds.size());
        std::vector<std::unique_ptr<test::Terminal>> terminals;
        for (int i = 0; i < requested.size(); ++i)
            terminals.push_back(std::make_unique<test::Terminal>(port));
        for (int i = 0; i < requested.size(); ++i)
            terminals[i]->send(requested[i].toLatin1() + "\r\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return logLines().size() >= terminalCount; }, 10000)) << logLines().join(u'|').toStdString();
        EXPECT_EQ(int(printed.size()), terminalCount);
        EXPECT_EQ(mostAtOnce, 1);
        QStringList expected;
        for (const QString& line : requested)
            expected << printedLine(line.mid(1));
        QStringList logged = logLines();
        expected.sort();
        logged.sort();
        EXPECT_EQ(logged, expected);
    }

    QString orderNo(const QString& table, int checkFlag)
    {
        return demo->scalar(QStringLiteral("SELECT MIN(OrderNo) FROM %1 WHERE CheckFlag=?").arg(table), {checkFlag}).toString();
    }

    QStringList lineGoodsNames(const QString& table, const QString& number)
    {
        QStringList names;
        QSqlQuery rows = demo->exec(
            QStringLiteral("SELECT g.GoodsName FROM %1Detail d JOIN JBGoods g ON g.GoodsNo=d.GoodsNo WHERE d.OrderNo=?").arg(table),
            {number});
        while (rows.next())
            names << rows.value(0).toString();
        return names;
    }

    static QString printedLine(const QString& number) { return Translate("已打印") + Translate("：") + number; }

    test::FakeServices formServices;
    test::ScriptedDialogService dialogs;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
    ScopedSessionLanguage chinese{LanguageChinese};
    QTemporaryDir home;
    QTemporaryDir pdfs;
    QString iniPath;
    quint16 port = 0;
    std::unique_ptr<TfrmPDAPrint2> window;
    std::vector<PrintedReport> printed;
    int running = 0;
    int mostAtOnce = 0;
};

// Each kind prints its document once, with the template of the screen's language, into a PDF.
TEST_P(TfrmPDAPrint2Test, EachKindPrintsOnceInChineseAndInEnglish)
{
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage screen(language);
        open();
        for (const KindCase& kind : kKinds) {
            SCOPED_TRACE(std::string(kind.table) + (language == LanguageEnglish ? " en" : " zh"));
            const QString number = orderNo(QLatin1String(kind.table), 1);
            ASSERT_FALSE(number.isEmpty());
            printed.clear();
            window->Memo1->clear();
            request(QByteArray(1, kind.digit) + number.toLatin1() + "\r\n");
            ASSERT_EQ(printed.size(), 1u) << logLines().join(u'|').toStdString();
            EXPECT_EQ(logLines(), QStringList{printedLine(number)});
            const QString& texts = printed.front().texts;
            EXPECT_TRUE(texts.contains(number)) << texts.toStdString();
            EXPECT_TRUE(texts.contains(Translate(QString::fromUtf8(kind.caption)))) << texts.toStdString();
            // The header captions come from the template of the language, and only from it.
            EXPECT_EQ(texts.contains(QString::fromUtf8("单据编号")), language == LanguageChinese) << texts.toStdString();
            EXPECT_EQ(texts.contains(TranslatePhrase(QString::fromUtf8("单据编号"), LanguageEnglish)), language == LanguageEnglish);
            const QStringList goods = lineGoodsNames(QLatin1String(kind.table), number);
            EXPECT_FALSE(goods.isEmpty());
            for (const QString& name : goods)
                EXPECT_TRUE(texts.contains(name)) << name.toStdString();
            const QByteArray pdf = fileBytes(printed.front().pdf);
            EXPECT_TRUE(pdf.startsWith("%PDF-"));
            EXPECT_GT(pdf.size(), 1000);
        }
        window.reset();
    }
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(u'|').toStdString();
}

// What a terminal's print shows of costs follows the rights of the operator who runs the server,
// as the document windows do: without the cost-price right the transfer's cost prices and amounts
// and the count's cost total, in figures and in words, are "******"; the sales delivery asked for
// after them prints its sale amount, in the total and in words.
TEST_P(TfrmPDAPrint2Test, CostsFollowTheRightsOfTheOperatorRunningTheServer)
{
    // Both clerks may open the server's window; only 张三 holds the cost-price right.
    for (const char* userNo : {"002", "003"})
        demo->execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) SELECT ?, ModuleId, '01' FROM XTModule "
                                     "WHERE ModuleNo='frmPDAPrint2' AND NOT EXISTS (SELECT 1 FROM XTOPRight o WHERE o.UserNo=? "
                                     "AND o.ModuleId=XTModule.ModuleId AND o.RightTypeNo='01')"),
                      {QLatin1String(userNo), QLatin1String(userNo)});
    const forms::FormOperator administrator = form.SessionUser;
    const struct {
        forms::FormOperator user;
        bool costsShown;
    } cases[] = {
        {{QStringLiteral("003"), QStringLiteral("lisi"), QString::fromUtf8("李四"), false}, false},
        {{QStringLiteral("002"), QStringLiteral("zhangsan"), QString::fromUtf8("张三"), false}, true},
        {administrator, true},
    };
    const QString hidden = QStringLiteral("******");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.UserCode.toStdString());
        form.SessionUser = c.user;
        open();
        printed.clear();
        request(QByteArray("21111DB000001\r\n"));
        request(QByteArray("31111PD000001\r\n"));
        request(QByteArray("11111XJ000001\r\n"));
        ASSERT_EQ(printed.size(), 3u) << logLines().join(u'|').toStdString();
        const QString& transfer = printed.at(0).texts;
        for (const char* cost : {"0.85", "40.80", "90.30"})
            EXPECT_EQ(transfer.contains(QLatin1String(cost)), c.costsShown) << cost << " in " << transfer.toStdString();
        EXPECT_EQ(transfer.contains(hidden), !c.costsShown) << transfer.toStdString();
        EXPECT_TRUE(transfer.contains(QStringLiteral("48"))) << "quantities are no cost";
        const QString& count = printed.at(1).texts;
        EXPECT_EQ(count.contains(ChangeToCh(0.2)), c.costsShown) << count.toStdString();
        EXPECT_EQ(count.contains(QString::fromUtf8("金额大写：") + hidden), !c.costsShown) << count.toStdString();
        // The customer's figures of a delivery are no cost, whatever a count before it masked.
        const QString& delivery = printed.at(2).texts;
        EXPECT_EQ(delivery.count(QStringLiteral("273.60")), 2) << delivery.toStdString();
        EXPECT_TRUE(delivery.contains(QString::fromUtf8("金额大写：") + ChangeToCh(273.6))) << delivery.toStdString();
        EXPECT_FALSE(delivery.contains(hidden)) << delivery.toStdString();
        window.reset();
    }
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(u'|').toStdString();
}

// The log keeps its latest lines only: a flood of requests cannot grow it without end.
TEST_P(TfrmPDAPrint2Test, TheLogKeepsItsLatestLines)
{
    open();
    for (int i = 0; i < 5100; ++i)
        window->HandlePdaRequest(QStringLiteral("2NO-%1").arg(i), false);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.size(), 5000);
    const QString notFound = Translate("未找到单据") + Translate("：");
    EXPECT_EQ(lines.front(), notFound + QStringLiteral("NO-100"));
    EXPECT_EQ(lines.back(), notFound + QStringLiteral("NO-5099"));
}

struct NothingPrinted {
    const char* name;
    QByteArray bytes;
    QString logged; // the one log line; empty for none
};

// Requests that print nothing: each is answered by one log line at most, the connection closed.
TEST_P(TfrmPDAPrint2Test, RequestsThatPrintNothing)
{
    const QString transfer = orderNo(QStringLiteral("CKMove"), 1);
    const QString notFound = Translate("未找到单据") + Translate("：");
    const QString peer = QStringLiteral(" (127.0.0.1)");
    const NothingPrinted cases[] = {
        {"EmptyLine", QByteArray("\r\n"), QString()},
        {"UnknownKind", QByteArray("9") + transfer.toLatin1() + "\r\n",
         Translate("未知的单据类型") + Translate("：") + QStringLiteral("9")},
        {"KindOnly", QByteArray("2\r\n"), notFound},
        {"UnknownNumber", QByteArray("2CK-NO-SUCH\r\n"), notFound + QStringLiteral("CK-NO-SUCH")},
        // Pasted into the statement, this number would select every transfer.
        {"QuotedNumber", QByteArray("2' OR '1'='1\r\n"), notFound + QStringLiteral("' OR '1'='1")},
        {"Long", QByteArray(1, '2') + QByteArray(300, '9') + "\r\n", PdaRefusalText(PdaRefusal::TooLong) + peer},
        {"ControlCharacter", QByteArray("2") + transfer.toLatin1() + "\x03\r\n", PdaRefusalText(PdaRefusal::ControlCharacter) + peer},
        {"LineFeedOnly", QByteArray("2") + transfer.toLatin1() + "\n", PdaRefusalText(PdaRefusal::ControlCharacter) + peer},
        {"NotGbk", QByteArray("2\x81\x20\r\n"), PdaRefusalText(PdaRefusal::NotGbk) + peer},
    };
    open();
    for (const NothingPrinted& c : cases) {
        SCOPED_TRACE(c.name);
        window->Memo1->clear();
        request(c.bytes);
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(logLines(), c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
    }
    // The server goes on serving after all of them.
    window->Memo1->clear();
    request(QByteArray("2") + transfer.toLatin1() + "\r\n");
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_EQ(logLines(), QStringList{printedLine(transfer)});
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(u'|').toStdString();
}

// A terminal that does not end its line within five seconds is refused and closed.
TEST_P(TfrmPDAPrint2Test, ASlowTerminalIsRefusedAfterFiveSeconds)
{
    open();
    QElapsedTimer clock;
    clock.start();
    request(QByteArray("2") + orderNo(QStringLiteral("CKMove"), 1).toLatin1(), 8000);
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(logLines(), QStringList{PdaRefusalText(PdaRefusal::NoLineEnd) + QStringLiteral(" (127.0.0.1)")});
}

// Eight terminals at once: each document printed once, never two at a time.
TEST_P(TfrmPDAPrint2Test, EightTerminalsAtOnce)
{
    open();
    printAtOnce(8);
}

// Twelve terminals behind one address (handhelds behind one gateway) at once: every line is read
// before the places of the address are counted, so each document is printed.
TEST_P(TfrmPDAPrint2Test, TwelveTerminalsBehindOneAddressAtOnce)
{
    open();
    printAtOnce(12);
}

// "保存" keeps the address and port once the server listens on them; one that cannot be used
// leaves the server stopped and the settings file as it was.
TEST_P(TfrmPDAPrint2Test, SavingTheSettings)
{
    open();
    ASSERT_TRUE(window->TcpServer1->isListening());
    EXPECT_EQ(window->suiEdit1->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(window->suiEdit2->text(), QString::number(port));

    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const struct {
        const char* address;
        QString port;
        int kind;
        QString message;
    } refused[] = {
        {"", QString::number(port), ui::MessageInformation, QString::fromUtf8("【IP】不能为空")},
        {"127.0.0.1", QString(), ui::MessageInformation, QString::fromUtf8("【Port】不能为空")},
        {"127.0.0.1", QString::number(taken.serverPort()), ui::MessageError, QString::fromUtf8("出错原因：")},
        {"127.0.0.1", QStringLiteral("70000"), ui::MessageError, QString::fromUtf8("出错原因：无效的端口：70000")},
        {"handheld-host", QStringLiteral("9300"), ui::MessageError, QString::fromUtf8("出错原因：无效的IP地址：handheld-host")},
    };
    const QByteArray before = fileBytes(iniPath);
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.address) + " " + c.port.toStdString());
        messages.clear();
        window->suiEdit1->setText(QLatin1String(c.address));
        window->suiEdit2->setText(c.port);
        window->suiButton1->click();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().kind, c.kind);
        EXPECT_TRUE(messages.last().title.startsWith(c.message)) << messages.last().title.toStdString();
        EXPECT_EQ(fileBytes(iniPath), before);
    }
    EXPECT_FALSE(window->TcpServer1->isListening()) << "the failed start stopped the server";

    messages.clear();
    const quint16 next = test::FreePort();
    window->suiEdit1->setText(QStringLiteral("127.0.0.1"));
    window->suiEdit2->setText(QString::number(next));
    window->suiButton1->click();
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(u'|').toStdString();
    EXPECT_TRUE(window->TcpServer1->isListening());
    EXPECT_EQ(window->TcpServer1->serverPort(), next);
    const IniFile ini(iniPath);
    EXPECT_EQ(ini.readString(kSection, QStringLiteral("IP")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ini.readString(kSection, QStringLiteral("Port")), QString::number(next));
    port = next;
    request(QByteArray("3") + orderNo(QStringLiteral("CKCheck"), 1).toLatin1() + "\r\n");
    EXPECT_EQ(printed.size(), 1u);
}

// Without an address or a port in the settings file the window asks for them and does not listen,
// in an English sentence on an English screen.
TEST_P(TfrmPDAPrint2Test, MissingSettingsAreAskedFor)
{
    const struct {
        const char* key;
        int language;
        QString message;
    } cases[] = {{"IP", LanguageChinese, QString::fromUtf8("请设置【IP】！")},
                 {"Port", LanguageChinese, QString::fromUtf8("请设置【端口】！")},
                 {"IP", LanguageEnglish, QStringLiteral("Please set [IP]!")},
                 {"Port", LanguageEnglish, QStringLiteral("Please set [Port]!")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ScopedSessionLanguage screen(c.language);
        IniFile(iniPath).deleteKey(kSection, QLatin1String(c.key));
        messages.clear();
        open();
        EXPECT_EQ(messages.titles(), QStringList{c.message});
        EXPECT_FALSE(window->TcpServer1->isListening());
        window.reset();
        IniFile(iniPath).writeString(kSection, QLatin1String(c.key),
                                     c.key == std::string("IP") ? QStringLiteral("127.0.0.1") : QString::number(port));
    }
}

// "修改打印样式" opens the designer on the chosen kind's template with its lowest document; what the
// operator saves goes to the home's PDAPrint and prints from then on. The shipped file stays.
TEST_P(TfrmPDAPrint2Test, DesignedTemplatesAreSavedInTheHomeAndReadFirst)
{
    const QString shipped = test::BuiltDataFile(QStringLiteral("PDAPrint/CKMove.frf"));
    const QByteArray shippedBytes = fileBytes(shipped);
    ASSERT_FALSE(shippedBytes.isEmpty());
    auto designed = report::ReportTemplate::fromBytes(shippedBytes);
    ASSERT_TRUE(designed.has_value());
    report::ReportObject marker;
    marker.text = QString::fromUtf8("门店专用样式");
    marker.geometry = QRectF(0, 0, 60, 6);
    designed->bands.front().objects.push_back(marker);

    open();
    int opened = 0;
    QString designedOrderNo;
    window->printing().setDesigner(
        [&](const QByteArray& bytes, const QString&, const report::ReportInput& data, const std::function<bool(const QByteArray&)>& save) {
            ++opened;
            EXPECT_EQ(bytes, shippedBytes);
            ASSERT_NE(data.header, nullptr);
            ASSERT_EQ(data.header->rowCount(), 1);
            designedOrderNo = data.header->value(0, QStringLiteral("OrderNo")).toString();
            EXPECT_GT(data.lines->rowCount(), 0);
            EXPECT_TRUE(save(designed->toBytes()));
        });
    window->suiComboBox1->setCurrentIndex(1);
    window->spbtSave->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(designedOrderNo, demo->scalar(QStringLiteral("SELECT MIN(OrderNo) FROM CKMove")).toString());
    EXPECT_EQ(fileBytes(QDir(home.path()).filePath(QStringLiteral("PDAPrint/CKMove.frf"))), designed->toBytes());
    EXPECT_EQ(fileBytes(shipped), shippedBytes);
    EXPECT_TRUE(printed.empty()) << "designing prints nothing";
    EXPECT_EQ(logLines(), QStringList());

    const QString transfer = orderNo(QStringLiteral("CKMove"), 1);
    request(QByteArray("2") + transfer.toLatin1() + "\r\n");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed.back().texts.contains(QString::fromUtf8("门店专用样式")));
    {
        ScopedSessionLanguage english(LanguageEnglish);
        request(QByteArray("2") + transfer.toLatin1() + "\r\n");
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_FALSE(printed.back().texts.contains(QString::fromUtf8("门店专用样式"))) << "the English template was not designed";
    }
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(u'|').toStdString();
}

// Pictures of the window after a day's requests for the documentation, Chinese and English;
// written to the folder named by LUMORA_SCREENSHOT_DIR when it is set. The English one shows no
// Chinese.
TEST_P(TfrmPDAPrint2Test, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "handheld-zh.png"}, std::pair{LanguageEnglish, "handheld-en.png"}}) {
        ScopedSessionLanguage screen(language);
        open();
        window->resize(720, 480);
        request(QByteArray("1") + orderNo(QStringLiteral("CKXSCheck"), 1).toLatin1() + "\r\n");
        request(QByteArray("2") + orderNo(QStringLiteral("CKMove"), 1).toLatin1() + "\r\n");
        request(QByteArray("2CK-NO-SUCH\r\n"));
        request(QByteArray("3") + orderNo(QStringLiteral("CKCheck"), 1).toLatin1() + "\r\n");
        EXPECT_EQ(logLines().size(), 4);
        test::TakeScreenPicture(*window, language, QString::fromLatin1(file));
        window.reset();
    }
}

LUMORA_INSTANTIATE_BACKENDS(TfrmPDAPrint2Test);

} // namespace
