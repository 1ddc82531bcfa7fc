/*
 * Checks how Chinese interface text is turned into English, from the bare table lookup up to whole
 * messages composed of pieces. TranslatePhrase and LookupTranslation take the language as an
 * argument, while Translate, TranslatePieces, the display names and the report engine follow the
 * session, so their tests first put a ScopedSessionLanguage on the stack. Several tests run the
 * same cases under both languages, because the Chinese result has to stay as it was while the
 * English changes. The expected English repeats the wording of the built-in translations, so
 * rewording a row there can fail a case here.
 */
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/report/Barcode.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportTemplate.h"

#include <gtest/gtest.h>

#include <functional>

#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using namespace lumora;

// The name becomes part of the GoogleTest case name, so it must be unique within the list and hold
// just letters and digits. The two texts are UTF-8 bytes and are decoded with fromUtf8 in the
// test.
struct PhraseCase {
    const char* name;
    const char* text;
    const char* english;
};

// GoogleTest finds this overload through the namespace of PhraseCase, so the two must stay
// together. Without it a failing case would be printed as the raw bytes of three pointers.
void PrintTo(const PhraseCase& c, std::ostream* os)
{
    *os << c.name;
}

class TranslatePhraseTest : public ::testing::TestWithParam<PhraseCase> {};

// Chinese must give the text back untouched, blanks and tail included, even where English changes
// both: "保  存" becomes "Save" in English and keeps its two blanks in Chinese.
TEST_P(TranslatePhraseTest, English)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(TranslatePhrase(text, LanguageEnglish), QString::fromUtf8(GetParam().english));
    EXPECT_EQ(TranslatePhrase(text, LanguageChinese), text);
}

// The cases fix how a phrase is taken apart. A tail of ASCII letters, digits, round or square
// brackets, colon, blank, percent or plus is set aside and put back behind the translation:
// "删除(&D)" is found as "删除" and gives "Delete(&D)". A dash or a full-width bracket is no tail, so
// "名称-" misses and comes back whole. Parts divided by | are translated one by one, and a part
// without a row stays Chinese beside its translated neighbour. Blanks inside a phrase are ignored
// for the lookup.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslatePhraseTest,
    ::testing::Values(
        PhraseCase{"WholePhrase", "确定", "OK"},
        PhraseCase{"GivenPair", "日志写入错误，连接服务器失败或日志已满",
                   "Writing log has failed, cannot connect with the appointed server Or the log is full"},
        PhraseCase{"AcceleratorTail", "删除(&D)", "Delete(&D)"},
        PhraseCase{"DigitTail", "商品1", "Goods1"},
        PhraseCase{"ColonAndBlankTail", "名称: ", "Name: "},
        PhraseCase{"BracketPercentPlusTail", "折扣[%]+", "Discount[%]+"},
        PhraseCase{"AllTail", "Hello (World) 42", "Hello (World) 42"},
        PhraseCase{"Empty", "", ""},
        PhraseCase{"BlanksRemoved", "保  存", "Save"},
        PhraseCase{"BlanksRemovedWithTail", "取    消(&C)", "Cancel(&C)"},
        PhraseCase{"TwoParts", "基本信息|编号", "Basic Information|Code"},
        PhraseCase{"TwoPartsSpaced", "基本 信息|编  号", "Basic Information|Code"},
        PhraseCase{"ThreeParts", "基本信息|商品|编号", "Basic Information|Goods|Code"},
        PhraseCase{"PartMissing", "基本信息|不在表里", "Basic Information|不在表里"},
        PhraseCase{"Missing", "不在表里的短语", "不在表里的短语"},
        PhraseCase{"MissingBeforeTail", "不在表里(&X)", "不在表里(&X)"},
        PhraseCase{"DashIsNotTail", "名称-", "名称-"},
        PhraseCase{"FullWidthBracketsAreNotTail", "【用户名】", "【用户名】"},
        PhraseCase{"FirstOfDuplicates", "全清", "Clear all"},
        PhraseCase{"AddedRow", "原因", "Reason"},
        PhraseCase{"CaseSensitiveMissLeavesAscii", "pos帐套", "pos帐套"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Translate, FollowsTheSessionLanguage)
{
    {
        // The block ends this guard before the Chinese one is made, so each call sees a single
        // language.
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(SessionLanguage(), LanguageEnglish);
        EXPECT_EQ(Translate(QStringLiteral("确定")), QStringLiteral("OK"));
    }
    ScopedSessionLanguage chinese(LanguageChinese);
    EXPECT_EQ(Translate(QStringLiteral("确定")), QStringLiteral("确定"));
}

// The lookup does not take a text apart as TranslatePhrase does: one blank at the end or an
// accelerator is enough to miss. A miss gives an empty string here, where TranslatePhrase gives
// the text back.
TEST(LookupTranslation, ExactMatchOfTheWholeText)
{
    EXPECT_EQ(LookupTranslation(QStringLiteral("提示"), LanguageEnglish), QStringLiteral("Hint"));
    EXPECT_EQ(LookupTranslation(QStringLiteral("提示"), LanguageChinese), QStringLiteral("提示"));
    EXPECT_EQ(LookupTranslation(QStringLiteral("提示 "), LanguageEnglish), QString());
    EXPECT_EQ(LookupTranslation(QStringLiteral("删除(&D)"), LanguageEnglish), QString());
    // Case counts in the key: this spelling is found, while "pos帐套" misses in the phrase cases
    // above.
    EXPECT_EQ(LookupTranslation(QStringLiteral("Pos帐套"), LanguageEnglish), QStringLiteral("POS Account Set"));
    // A number that is neither of the two languages gives an empty string, even for a phrase that
    // is listed.
    EXPECT_EQ(LookupTranslation(QStringLiteral("提示"), 2), QString());
}

// The text is trimmed first, and nothing left counts as digits and as letters at once, so a caller
// that needs a value must test for empty text itself. Full-width digits and Chinese characters do
// not count.
TEST(CharacterTests, DigitsAndLettersAfterTrimming)
{
    const struct {
        const char* text;
        bool digits;
        bool letters;
    } cases[] = {{"", true, true},       {"  ", true, true},     {" 0123 ", true, false}, {"abcXYZ", false, true},
                 {"ab1", false, false},  {"１２", false, false}, {"12.5", false, false},  {"名称", false, false}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsAllDigits(text), c.digits) << c.text;
        EXPECT_EQ(IsAllLetters(text), c.letters) << c.text;
        // The question is whether the whole text is of one kind, not whether each character is a
        // digit or a letter: "ab1" is neither all digits nor all letters, so the answer is false.
        EXPECT_EQ(IsDigitOrLetter(text), c.digits || c.letters) << c.text;
    }
}

// A name outside the built-in ones comes back as it stands even while the English guard is alive,
// which is why "员工" is expected in Chinese from both functions.
TEST(DisplayNames, OnlyBuiltInNamesAreTranslated)
{
    ScopedSessionLanguage english(LanguageEnglish);
    EXPECT_EQ(AdminDisplayName(QStringLiteral("系统管理员")), QStringLiteral("System Administrator"));
    EXPECT_EQ(AdminDisplayName(QStringLiteral("员工")), QStringLiteral("员工"));
    EXPECT_EQ(ItemKindDisplayName(QStringLiteral("收入类")), QStringLiteral("Income"));
    EXPECT_EQ(ItemKindDisplayName(QStringLiteral("自营费用")), QStringLiteral("Own Expense"));
    EXPECT_EQ(ItemKindDisplayName(QStringLiteral("员工")), QStringLiteral("员工"));
}

} // namespace

namespace {

// Composed messages read right in both languages: English words of adjacent pieces get a space,
// Chinese pieces and punctuation join as they are.
TEST(JoinPhrases, SpacesOnlyBetweenWordsThatWouldRunTogether)
{
    // The guard lives for one call, so the pieces are translated and joined in the language asked
    // for, and the finished string can be compared after the guard has ended.
    const auto compose = [](int language) {
        lumora::ScopedSessionLanguage session(language);
        return lumora::JoinPhrases({lumora::Translate("创建帐套"), lumora::Translate("成功"), QStringLiteral("！")});
    };
    const QString chinese = compose(lumora::LanguageChinese);
    EXPECT_EQ(chinese, QStringLiteral("创建帐套成功！"));
    const QString english = compose(lumora::LanguageEnglish);
    // A small letter directly before a capital, as in "AccountSet", betrays two words run
    // together. Checking for that leaves the exact wording of the translations open.
    EXPECT_FALSE(english.contains(QRegularExpression(QStringLiteral("[a-z][A-Z]")))) << english.toStdString();
    // The mark was handed in untranslated, and joining must not replace it.
    EXPECT_TRUE(english.endsWith(QStringLiteral("！")));
    // A blank goes in just where two words meet. "failed" and the full-width colon stay tight, and
    // so do the colon and "x".
    EXPECT_EQ(lumora::JoinPhrases({QStringLiteral("Delete"), QStringLiteral("Account Set"), QStringLiteral("failed"), QStringLiteral("："), QStringLiteral("x")}),
              QStringLiteral("Delete Account Set failed：x"));
    // An empty piece adds nothing between its neighbours.
    EXPECT_EQ(lumora::JoinPhrases({QStringLiteral("删除"), QStringLiteral(""), QStringLiteral("帐套")}), QStringLiteral("删除帐套"));
    // A sentence after an English stop starts after a blank.
    EXPECT_EQ(lumora::JoinPhrases({QStringLiteral("Upgrade"), QStringLiteral("Failed"), QStringLiteral("!"), QStringLiteral("Please log in again"),
                                   QStringLiteral("!")}),
              QStringLiteral("Upgrade Failed! Please log in again!"));
    // The full-width mark brings no blank after it, unlike the English one above.
    EXPECT_EQ(lumora::JoinPhrases({QStringLiteral("升级失败"), QStringLiteral("！"), QStringLiteral("请重新登陆")}), QStringLiteral("升级失败！请重新登陆"));
}

} // namespace

namespace {

// The English of messages is plain English: a full stop or an exclamation mark of its own, words
// apart, no full-width punctuation left.
TEST(EnglishMessages, ReadAsPlainEnglish)
{
    // The guard has to stand before the table, because the shown texts are translated while the
    // array is being filled.
    lumora::ScopedSessionLanguage english(lumora::LanguageEnglish);
    const struct {
        QString shown;
        // Null skips the comparison of the wording and leaves just the check for left-over
        // Chinese.
        const char* english;
    } cases[] = {
        {lumora::Translate("该单已入库，不能反审核！"), "This document has been received into stock; it cannot be un-approved!"},
        {lumora::Translate("该单未审核，不能反审核。"), "This document has not been approved; it cannot be un-approved."},
        {lumora::Translate("该单已结款，不能反审核。"), "This document has been paid; it cannot be un-approved."},
        {lumora::Translate(QString::fromUtf8("【OA】发送成功!")), "Office message sent!"},
        {lumora::JoinPhrases({lumora::Translate("打开数据"), lumora::Translate("失败")}) + lumora::Translate("！"), "Open Data Failed!"},
        {lumora::Translate("该单已日结，不允许删除") + lumora::Translate("！"), "This document is day-end settled and cannot be deleted!"},
        {lumora::Translate("导出成功") + lumora::Translate("！"), "Exported!"},
        {lumora::Translate("该模块没有SQL语句") + lumora::Translate("！"), nullptr},
    };
    for (const auto& c : cases) {
        if (c.english) {
            EXPECT_EQ(c.shown, QString::fromLatin1(c.english));
        }
        // The ranges take in Chinese punctuation and full-width forms as well as characters, so a
        // single "。" or "！" left in an English message fails the case.
        EXPECT_FALSE(c.shown.contains(QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]")))) << c.shown.toStdString();
    }
}

} // namespace

namespace {

// A message composed of pieces reads as an English sentence on an English screen: the caption in
// square brackets apart from the words around it, the English stop, captions translated; the
// Chinese screen shows the pieces as they were always joined.
TEST(TranslatePieces, BracketedCaptionsReadInEachLanguage)
{
    // The same Chinese pieces are used for both languages. In English the full-width brackets
    // become square ones with a blank outside and none inside: "请选择", "【", "部门车间", "】" gives
    // "Please select [Department/Workshop]". A translated colon is followed by a blank even at the
    // very end, as in "Cause of Error: ". An empty piece at the end adds no blank.
    const struct {
        QStringList pieces;
        const char* chinese;
        const char* english;
    } cases[] = {
        {{QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("部门车间"), QStringLiteral("】")}, "请选择【部门车间】",
         "Please select [Department/Workshop]"},
        {{QStringLiteral("【"), QStringLiteral("入库数量"), QStringLiteral("】"), QStringLiteral("必须大于0"), QStringLiteral("！")},
         "【入库数量】必须大于0！", "[Receipt Quantity] must be greater than 0!"},
        {{QStringLiteral("请输入"), QStringLiteral("【"), QStringLiteral("条件值"), QStringLiteral("】"), QStringLiteral("！")}, "请输入【条件值】！",
         "Please enter [Condition Value]!"},
        {{QStringLiteral("【"), QStringLiteral("销售订单"), QStringLiteral("】"), QStringLiteral("整合"), QStringLiteral("失败"), QStringLiteral("！"),
          QStringLiteral("出错原因"), QStringLiteral("：")},
         "【销售订单】整合失败！出错原因：", "[Sales Order] Merge Failed! Cause of Error: "},
        {{QStringLiteral("MRP运算"), QStringLiteral("完毕"), QStringLiteral("！")}, "MRP运算完毕！", "MRP Calculation Finished!"},
        {{QStringLiteral("该单已被选过"), QString()}, "该单已被选过", "This document has already been selected"},
    };
    for (const auto& c : cases) {
        // Both languages are checked in one loop, so the Chinese text names the failing case for
        // either of them.
        SCOPED_TRACE(c.chinese);
        {
            ScopedSessionLanguage chinese(LanguageChinese);
            EXPECT_EQ(TranslatePieces(c.pieces), QString::fromUtf8(c.chinese));
        }
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(TranslatePieces(c.pieces), QString::fromUtf8(c.english));
    }
    // JoinPhrases parts a closing square bracket from an opening one with a blank, whereas the
    // full-width bracket in the next check joins directly to the word after it.
    EXPECT_EQ(JoinPhrases({QStringLiteral("[Goods]"), QStringLiteral("[Warehouse]")}), QStringLiteral("[Goods] [Warehouse]"));
    EXPECT_EQ(JoinPhrases({QStringLiteral("【商品】"), QStringLiteral("不存在")}), QString::fromUtf8("【商品】不存在"));
}

} // namespace

namespace {

// The report engine words its failures in the system's language through tr(); a print that the
// printer cannot start tells why in the session language.
TEST(PlatformMessages, PrintFailureReadsInTheSessionLanguage)
{
    QTemporaryDir dir;
    report::PreparedReport prepared;
    prepared.pageSize = QSizeF(210, 297);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // These folders are not created inside the temporary directory, so the PDF file cannot be
    // opened. That makes the start of printing fail without needing a real printer.
    printer.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/printed.pdf")));
    QString error;
    {
        ScopedSessionLanguage chinese(LanguageChinese);
        // Stops the test if printing starts after all, since the error text would then say
        // nothing.
        ASSERT_FALSE(report::printReport(prepared, printer, &error));
        EXPECT_EQ(error, QString::fromUtf8("打印机无法开始打印"));
    }
    ScopedSessionLanguage english(LanguageEnglish);
    // The same string is passed again, so this also shows that a new failure replaces the Chinese
    // text of the first one.
    ASSERT_FALSE(report::printReport(prepared, printer, &error));
    EXPECT_EQ(error, QStringLiteral("The printer could not start printing"));
}

// What the report engine refuses (a template file, an expression, a barcode) reads in the screen's
// language: an English screen shows no Chinese mark.
TEST(PlatformMessages, ReportRefusalsReadInTheSessionLanguage)
{
    // Each call starts with a fresh string, so the text of one language cannot pass for the result
    // of the other.
    const auto refusal = [](const std::function<void(QString&)>& refuse) {
        QString why;
        refuse(why);
        return why;
    };
    const struct {
        const char* name;
        // The refusal is kept as a function rather than a finished text, because it has to run
        // anew under each language.
        std::function<void(QString&)> refuse;
        const char* chinese;
        const char* english;
    } cases[] = {
        {"a file of another program", [](QString& why) { EXPECT_FALSE(report::ReportTemplate::fromBytes("PK\x03\x04", &why)); },
         "不是本系统的打印报表文件", "Not a print report file of this system"},
        {"an expression cut short",
         [](QString& why) {
             // The parser reports by throwing, while the other two refusals return a false value
             // and fill the pointer. The catch brings its message into the same form; if nothing
             // is thrown, why stays empty and the comparison fails.
             try {
                 report::parseExpression(QStringLiteral("1 +"));
             } catch (const report::ReportError& e) {
                 why = e.message();
             }
         },
         "表达式错误 [1 +]：表达式不完整", "Expression error [1 +]: Incomplete expression"},
        {"an unknown barcode", [](QString& why) { EXPECT_FALSE(report::encodeBarcode(QStringLiteral("NoSuchCode"), QStringLiteral("1"), &why)); },
         "未知的条码类型：NoSuchCode", "Unknown barcode type: NoSuchCode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScopedSessionLanguage chinese(LanguageChinese);
            EXPECT_EQ(refusal(c.refuse), QString::fromUtf8(c.chinese));
        }
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(refusal(c.refuse), QString::fromUtf8(c.english));
    }
}

} // namespace
