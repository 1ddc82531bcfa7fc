/*
 * Checks, without a socket, window or database, how bytes received from a handheld terminal become
 * a request: a line is cut from the buffer, GBK bytes become text, and a digit or caption finds a
 * document kind. The line cases run as a parameterized suite fed from one table, while decoding
 * and kind lookup are plain tests. The GBK helper supplies input to both the line cases and the
 * decoding test, so the expected bytes come from Qt's encoder rather than from hand-written
 * values.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "framework/translation/SessionLanguage.h"
#include "reports/handheld/PdaRequest.h"

using namespace lumora;
using namespace lumora::reports;

namespace {

QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

struct LineCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters and digits.
    const char* name;
    QByteArray received;
    PdaLineState state;
    // Empty for every state but Complete. A bare CR LF is Complete with an empty line too, so the
    // state has to be compared as well.
    QByteArray line;
};

class ReadPdaLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadPdaLineTest, ReadsOrRefusesTheLine)
{
    const PdaLine read = ReadPdaLine(GetParam().received);
    EXPECT_EQ(read.state, GetParam().state);
    EXPECT_EQ(read.line, GetParam().line);
}

// The limit is 256 bytes without the CR LF: 256 bytes with no line end still wait, while 257 are
// refused at once, ended or not. A CR as the last byte waits for its LF, but a CR followed by
// anything else counts as a control character. The Nul case passes its size, 7, because the const
// char* constructor would stop at the zero byte; its literal is split so that "\0" and "1" are not
// read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPdaLineTest,
    ::testing::Values(LineCase{"Complete", QByteArray("2CK-20261101-0001\r\n"), PdaLineState::Complete, QByteArray("2CK-20261101-0001")},
                      LineCase{"RestAfterTheLineIgnored", QByteArray("1A\r\nmore"), PdaLineState::Complete, QByteArray("1A")},
                      LineCase{"OnlyLineEnd", QByteArray("\r\n"), PdaLineState::Complete, QByteArray()},
                      LineCase{"NothingYet", QByteArray(), PdaLineState::Incomplete, QByteArray()},
                      LineCase{"NoLineEndYet", QByteArray("2CK-2026"), PdaLineState::Incomplete, QByteArray()},
                      LineCase{"CrWithoutLfYet", QByteArray("2CK\r"), PdaLineState::Incomplete, QByteArray()},
                      LineCase{"LongestLine", QByteArray(256, 'x') + "\r\n", PdaLineState::Complete, QByteArray(256, 'x')},
                      LineCase{"LongestLineStillWaiting", QByteArray(256, 'x'), PdaLineState::Incomplete, QByteArray()},
                      LineCase{"OneByteTooLongWaiting", QByteArray(257, 'x'), PdaLineState::TooLong, QByteArray()},
                      LineCase{"OneByteTooLongEnded", QByteArray(257, 'x') + "\r\n", PdaLineState::TooLong, QByteArray()},
                      LineCase{"LoneLf", QByteArray("2CK\n"), PdaLineState::ControlCharacter, QByteArray()},
                      LineCase{"CrFollowedByText", QByteArray("2CK\rX\r\n"), PdaLineState::ControlCharacter, QByteArray()},
                      LineCase{"Tab", QByteArray("2CK\t1\r\n"), PdaLineState::ControlCharacter, QByteArray()},
                      LineCase{"Nul",
                               QByteArray("2CK\0"
                                          "1\r\n",
                                          7),
                               PdaLineState::ControlCharacter, QByteArray()},
                      LineCase{"Delete", QByteArray("2CK\x7f\r\n"), PdaLineState::ControlCharacter, QByteArray()},
                      LineCase{"ControlBeforeLineEndWhileWaiting", QByteArray("2\x1b"), PdaLineState::ControlCharacter, QByteArray()},
                      LineCase{"GbkBytesAreText", gbk(QStringLiteral("2调拨甲")) + "\r\n", PdaLineState::Complete,
                               gbk(QStringLiteral("2调拨甲"))}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(DecodeGbkTest, DecodesGbkAndRefusesWhatIsNot)
{
    EXPECT_EQ(DecodeGbk(gbk(QStringLiteral("2仓库调拨-01"))), std::optional<QString>(QStringLiteral("2仓库调拨-01")));
    EXPECT_EQ(DecodeGbk(QByteArray("2CK-0001")), std::optional<QString>(QStringLiteral("2CK-0001")));
    // A lead byte followed by a byte that cannot trail it, and a lead byte cut off at the end.
    EXPECT_EQ(DecodeGbk(QByteArray("2\x81\x20")), std::nullopt);
    // 0xB5 opens a two-byte character, so the valid text before it does not save the line: the
    // whole result is nullopt.
    EXPECT_EQ(DecodeGbk(QByteArray("2CK\xb5")), std::nullopt);
}

TEST(PdaDocumentKindTest, KindsByDigitAndByCaptionInEitherLanguage)
{
    struct Case {
        QChar digit;
        const char* caption;
        const char* english;
        const char* headerDataNo;
        const char* lineDataNo;
        const char* moduleNo;
        const char* zhFile;
        const char* enFile;
    };
    const Case cases[] = {
        {QLatin1Char('1'), "销售出库单", "Sales Delivery", "SQLCKXSCheck", "SQLCKXSCheckeDetail", "frmCKXSOrder", "CKXSCheck.frf",
         "CKXSCheck_en.frf"},
        {QLatin1Char('2'), "调拨单", "Transfer", "SQLCKMove", "SQLCKMoveDetail", "frmCKMove", "CKMove.frf", "CKMove_en.frf"},
        {QLatin1Char('3'), "盘点单", "Stock Count", "SQLCKCheck", "SQLCKCheckeDetail", "frmCKCheck", "CKCheck.frf", "CKCheck_en.frf"},
    };
    // With the session in English, the Chinese captions below must still be found, so the caption
    // lookup cannot depend on the screen's language.
    ScopedSessionLanguage english(LanguageEnglish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const PdaDocumentKind* kind = FindPdaDocumentKind(c.digit);
        // Stops the test here on a null kind, since the following checks dereference it.
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->headerDataNo, QLatin1String(c.headerDataNo));
        EXPECT_EQ(kind->lineDataNo, QLatin1String(c.lineDataNo));
        EXPECT_EQ(kind->moduleNo, QLatin1String(c.moduleNo));
        EXPECT_EQ(kind->templateFile(0), QLatin1String(c.zhFile));
        EXPECT_EQ(kind->templateFile(1), QLatin1String(c.enFile));
        // Compares pointers, not contents: both lookups must return the same object for a kind.
        EXPECT_EQ(FindPdaDocumentKindByCaption(QString::fromUtf8(c.caption)), kind);
        EXPECT_EQ(FindPdaDocumentKindByCaption(QLatin1String(c.english)), kind);
    }
    // '0' and '4' are the neighbours of the valid range '1' to '3'.
    for (const char digit : {'0', '4', '9', 'A', ' '})
        EXPECT_EQ(FindPdaDocumentKind(QLatin1Char(digit)), nullptr) << digit;
    // The first two characters of "盘点单" are not enough; a caption must match whole.
    EXPECT_EQ(FindPdaDocumentKindByCaption(QStringLiteral("盘点")), nullptr);
}

} // namespace
