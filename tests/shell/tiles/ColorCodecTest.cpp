/*
 * Checks the conversion between colour values, their text form and QColor, and the reading and
 * writing of colours in an ini file. Values carry blue in the high byte and red in the low one,
 * the reverse of the usual RGB notation. The parameterised cases go both ways through the text,
 * and the single tests cover other spellings, byte order and fallbacks.
 */
#include "platform/ini/IniFile.h"
#include "shell/tiles/ColorCodec.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora::shell {
namespace {

struct CodecCase {
    const char* text;
    quint32 value;
};

// GoogleTest finds this overload by argument lookup and prints the colour text in failures instead
// of the struct's raw bytes.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.text; }

class ColorCodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(ColorCodecTest, RoundTrip)
{
    const CodecCase& c = GetParam();
    EXPECT_EQ(ColorToString(static_cast<ColorValue>(c.value)), QString::fromLatin1(c.text));
    const auto parsed = StringToColor(QString::fromLatin1(c.text));
    // The assertion ends the test here on a failed parse, before the empty optional would be
    // dereferenced.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(static_cast<quint32>(*parsed), c.value);
}

INSTANTIATE_TEST_SUITE_P(Values, ColorCodecTest,
                         ::testing::Values(CodecCase{"clWhite", 0xFFFFFF}, CodecCase{"clBlack", 0x000000},
                                           CodecCase{"clRed", 0x0000FF}, CodecCase{"clBlue", 0xFF0000},
                                           CodecCase{"clSkyBlue", 0xF0CAA6}, CodecCase{"clBtnFace", 0xFF00000F},
                                           CodecCase{"clNone", 0x1FFFFFFF}, CodecCase{"$00A6CAF1", 0xA6CAF1},
                                           CodecCase{"$00123456", 0x123456}),
                         [](const ::testing::TestParamInfo<CodecCase>& info) {
                             std::string name = info.param.text;
                             // Test names may not contain a dollar sign, so $00123456 becomes
                             // Hex00123456.
                             if (name[0] == '$')
                                 name = "Hex" + name.substr(1);
                             return name;
                         });

TEST(ColorCodec, ReadsOtherSpellingsAndRejectsNonsense)
{
    EXPECT_EQ(StringToColor("CLWHITE"), clWhite);
    EXPECT_EQ(StringToColor(" $FF "), 0xFF);
    EXPECT_EQ(StringToColor("0x0000FF"), 0xFF);
    EXPECT_EQ(StringToColor("255"), 0xFF);
    // The rejected texts include a bare prefix, non-hex digits, trailing letters after a number,
    // and nine hex digits, which exceed 32 bits.
    for (const char* bad : {"", "white", "$", "$GG0000", "12abc", "$1FFFFFFFF"})
        EXPECT_FALSE(StringToColor(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ColorCodec, QColorConversionKeepsTheByteOrder)
{
    const QColor orange(0xE0, 0x7B, 0x12);
    // Red E0 ends up lowest and blue 12 highest, giving 00 12 7B E0.
    EXPECT_EQ(ColorToString(ColorFromQColor(orange)), "$00127BE0");
    EXPECT_EQ(ColorToQColor(ColorFromQColor(orange)), orange);
    // clNone has no colour to show and maps to an invalid QColor, while the system colour
    // clBtnFace must resolve to a real one.
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
    EXPECT_TRUE(ColorToQColor(*StringToColor("clBtnFace")).isValid());
}

TEST(ColorCodec, UnreadableKeysFallBackToTheDefault)
{
    QTemporaryDir folder;
    IniFile ini(folder.filePath("ConfigServer.ini"));
    ini.writeString("TileColor", "Good", "clRed");
    ini.writeString("TileColor", "Bad", "reddish");
    ini.writeString("TileColor", "Empty", "");
    const QColor fallback(1, 2, 3);
    EXPECT_EQ(ReadColorKey(ini, "TileColor", "Good", fallback), QColor(Qt::red));
    EXPECT_EQ(ReadColorKey(ini, "TileColor", "Bad", fallback), fallback);
    EXPECT_EQ(ReadColorKey(ini, "TileColor", "Empty", fallback), fallback);
    EXPECT_EQ(ReadColorKey(ini, "TileColor", "Missing", fallback), fallback);
    ASSERT_TRUE(WriteColorKey(ini, "TileColor", "Written", QColor(0x12, 0x34, 0x56)));
    // A second IniFile on the same path reads the key back: red 12, green 34, blue 56 are stored
    // as 563412.
    EXPECT_EQ(IniFile(ini.fileName()).readString("TileColor", "Written"), "$00563412");
}

} // namespace
} // namespace lumora::shell
