// The BMFont text reader, number tokens, measuring and the font registry (no GL).

#include <algorithm>

#include "TestSupport.h"
#include "resources/FontManager.h"
#include "resources/TextureManager.h"

#include <gtest/gtest.h>

#include <climits>

using namespace democore;

namespace {

// Two glyphs and one pair, with numbers chosen so that mix-ups show: lineHeight 20 differs from
// base 16, each advance differs from the width of 8, and the page is 128 by 64, so a swapped
// divisor changes u and v. The order matters too: the registry test cuts this list after five
// lines, just behind the char line for "A".
const std::vector<std::string> kSmallFont = {
    "info face=\"Test\" size=16",
    "common lineHeight=20 base=16 scaleW=128 scaleH=64 pages=1",
    "page id=0 file=\"test_0.png\"",
    "chars count=2",
    "char id=65 x=10 y=20 width=8 height=12 xoffset=1 yoffset=2 xadvance=9 page=0 chnl=15",
    "char id=86 x=30 y=4 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15",
    "kernings count=1",
    "kerning first=65 second=86 amount=-2",
};

// Feeds the lines straight to Font::parse, so a test needs neither a file on disk nor an entry in
// the registry.
Font parsed(const std::vector<std::string>& lines) {
    Font font("f", "f_0.png");
    font.parse(lines);
    return font;
}

} // namespace

// The number starts after the first "=", or at the start when there is none, and reading stops at
// the first character that does not fit. A failure returns -1, which a token could also hold as a
// real value, so the log line is what tells the two apart.
TEST(BMFont, ParseNumberTokenReadsLikeAStream) {
    struct Case {
        const char* token;
        int value;
        bool logged;
    };
    // "id=65abc" gives 65 because digits come first, while "a=b=4" leaves "b=4" behind the first
    // "=" and fails at once. One step past either end of the good range matters as well:
    // 2147483648 is INT_MAX + 1 and must fail with -1, not wrap or stick at INT_MAX.
    const Case cases[] = {
        {"x=12", 12, false},
        {"12", 12, false},
        {"xoffset=-3", -3, false},
        {"a=+7", 7, false},
        {"id=65abc", 65, false},
        {"a=b=4", -1, true},
        {"a==4", -1, true},
        {"id=", -1, true},
        {"face=\"x\"", -1, true},
        {"-", -1, true},
        {"+-5", -1, true},
        {"", -1, true},
        {"n=2147483647", INT_MAX, false},
        {"n=-2147483648", INT_MIN, false},
        {"n=2147483648", -1, true},
        {"n=99999999999999999999999", -1, true},
    };
    for (const Case& c : cases) {
        // A new capture for each token, so that a message from an earlier failure cannot satisfy
        // the check for this one.
        testsupport::LogCapture log;
        EXPECT_EQ(FontManager::parseNumberToken(c.token), c.value) << c.token;
        EXPECT_EQ(
            log.contains(std::string("FontManager::parseNumberToken() - cannot parse token ") + c.token),
            c.logged)
            << c.token;
    }
}

TEST(BMFont, ReadsGlyphsKerningAndBaseByPosition) {
    testsupport::LogCapture log;
    const Font font = parsed(kSmallFont);
    // The whole list is compared, so an extra message from the info, page, char or kerning lines
    // would fail here too.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"  font dimensions: 128x64", "  font has 2 chars\n",
                                                   "  font has 1 kerning pairs\n"}));
    EXPECT_EQ(font.base(), 16);
    // The height comes from base, not from lineHeight, which is 20 in this font.
    EXPECT_FLOAT_EQ(font.getHeight(), 16.0f);
    const Glyph* a = font.getGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((std::vector<int>{a->id, a->x, a->y, a->width, a->height, a->xoffset, a->yoffset, a->xadvance,
                                a->page, a->chnl}),
              (std::vector<int>{65, 10, 20, 8, 12, 1, 2, 9, 0, 15}));
    // Texture coordinates are the pixel edges divided by the page size: u runs from 10/128 to (10
    // + 8)/128, v from 20/64 to (20 + 12)/64.
    EXPECT_FLOAT_EQ(a->u0, 10.0f / 128);
    EXPECT_FLOAT_EQ(a->v0, 20.0f / 64);
    EXPECT_FLOAT_EQ(a->u1, 18.0f / 128);
    EXPECT_FLOAT_EQ(a->v1, 32.0f / 64);
    EXPECT_EQ(font.kerning('A', 'V'), -2);
    // Kerning has a direction: only "A" followed by "V" is declared, and the reverse pair yields
    // 0.
    EXPECT_EQ(font.kerning('V', 'A'), 0);
    EXPECT_EQ(font.getGlyph('B'), nullptr);
}

// The width is the sum of the advances plus the kerning between neighbours, so "AV" is 9 - 2 + 10
// = 17. A character without a glyph still separates its neighbours: with "?" and "ä" between them,
// "A" and "V" give 19, without the -2.
TEST(BMFont, StringWidthAddsKerningExceptAfterTheLastCharacter) {
    Font font = parsed(kSmallFont);
    EXPECT_FLOAT_EQ(font.stringWidth("AV"), 9 - 2 + 10);
    EXPECT_FLOAT_EQ(font.stringWidth("VA"), 10 + 9);
    EXPECT_FLOAT_EQ(font.stringWidth("A"), 9);
    // Unknown characters add nothing.
    EXPECT_FLOAT_EQ(font.stringWidth("A?\xC3\xA4V"), 9 + 10);
    // The scale applies to the finished sum, kerning included: 17 * 0.5 = 8.5. The height follows
    // it as well, 16 * 0.5 = 8.
    font.setScale(0.5f);
    EXPECT_FLOAT_EQ(font.stringWidth("AV"), 8.5f);
    EXPECT_FLOAT_EQ(font.getHeight(), 8.0f);
}

TEST(BMFont, TextIsUtf8AndInvalidBytesReadAsLatin1) {
    struct Case {
        std::string text;
        std::vector<int> codes;
    };
    // When a sequence is invalid, just its first byte is taken as a Latin-1 character and reading
    // resumes at the next byte. So the three surrogate bytes give three codes, and "(" after a
    // lone 0xC3 survives as itself.
    const Case cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA4\xC3\xB6", {0xE4, 0xF6}},                 // "äö"
        {"\xE2\x82\xAC!", {0x20AC, '!'}},                    // the euro sign
        {"\xF0\x9F\x98\x80", {0x1F600}},                    // four bytes
        {"\xE4x\xF6", {0xE4, 'x', 0xF6}},                     // Latin-1 text
        {"\xC3", {0xC3}},                                      // cut short at the end
        {"\xC3(", {0xC3, '('}},                                // no continuation byte
        {"\xC0\xAF", {0xC0, 0xAF}},                           // overlong "/"
        {"\xED\xA0\x80", {0xED, 0xA0, 0x80}},                // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},     // above U+10FFFF
        {"\x80\xBF", {0x80, 0xBF}},                           // stray continuation bytes
    };
    for (const Case& c : cases) {
        std::vector<int> codes;
        // The loop has no step of its own: nextCodePoint moves i past the bytes it used, and must
        // move it by at least one or the loop would not end.
        for (size_t i = 0; i < c.text.size();)
            codes.push_back(nextCodePoint(c.text, i));
        EXPECT_EQ(codes, c.codes) << c.text;
    }

    // A font with "Ä" (196) and "ä" (228), kerned against "V": both spellings of the
    // text measure and pair the same.
    std::vector<std::string> lines = kSmallFont;
    // These lines come after "chars count=2" and "kernings count=1" and are still read, so the
    // declared counts do not limit what a font may hold.
    lines.push_back("char id=196 x=40 y=4 width=8 height=12 xoffset=0 yoffset=2 xadvance=20 page=0 chnl=15");
    lines.push_back("char id=228 x=50 y=4 width=8 height=12 xoffset=0 yoffset=2 xadvance=7 page=0 chnl=15");
    lines.push_back("kerning first=196 second=86 amount=-3");
    lines.push_back("kerning first=65 second=228 amount=-1");
    const Font font = parsed(lines);
    EXPECT_FLOAT_EQ(font.stringWidth("\xC3\x84"), 20);
    EXPECT_FLOAT_EQ(font.stringWidth("\xC3\x84V"), 20 - 3 + 10);
    EXPECT_FLOAT_EQ(font.stringWidth("A\xC3\xA4"), 9 - 1 + 7);
    // 0xC4 would open a two-byte sequence, but "V" cannot continue it, so the byte reads as 196,
    // the same code as the UTF-8 pair above. A hex escape swallows every hex digit that follows;
    // "V" is not one, so the literal needs no split here.
    EXPECT_FLOAT_EQ(font.stringWidth("\xC4V"), 20 - 3 + 10); // Latin-1
    EXPECT_EQ(font.glyphFor(196), font.getGlyph(196));
    EXPECT_EQ(font.glyphFor('A'), font.getGlyph('A'));
    // A negative code is answered with nullptr, so callers need no range check before asking.
    EXPECT_EQ(font.glyphFor(-1), nullptr);
}

TEST(BMFont, UpperCaseKeysReadTheSame) {
    std::vector<std::string> upper;
    for (std::string line : kSmallFont) {
        // The cast to unsigned char is required: toupper is undefined for negative values, which a
        // plain char can hold. The line is a copy, so the shared list keeps its lower case.
        for (char& ch : line)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        upper.push_back(line);
    }
    const Font font = parsed(upper);
    ASSERT_NE(font.getGlyph('A'), nullptr);
    EXPECT_EQ(font.kerning('A', 'V'), -2);
    EXPECT_EQ(font.base(), 16);
}

TEST(BMFont, ShortAndGarbledLinesAreReadAsFarAsTheyGo) {
    testsupport::LogCapture log;
    // A line gives what it has: fields that are not there keep their defaults, and surplus words
    // at the end are ignored. A bare "char" adds no glyph, which leaves 66, 67 and 68, the three
    // counted below.
    const Font font = parsed({
        "",
        "   \t ",
        "common",
        "common lineHeight=1",
        "common a=1 base=7 scaleW=0 scaleH=-5", // a page of no size keeps 256 x 256
        "chars",
        "char",
        "char id=66",
        "char id=67 x=64 y=128 width=nope",
        "kerning first=66",
        "kerning first=99 second=66 amount=3", // no glyph 99: skipped
        "kerning first=66 second=67 amount=4 extra words",
        "kernings",
        "char id=68 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7 page=8 chnl=9 more=10",
        "somethingelse 1 2 3",
        "info",
    });
    EXPECT_EQ(font.base(), 7);
    const Glyph* b = font.getGlyph('B');
    ASSERT_NE(b, nullptr);
    // A field that is missing stays 0, whereas one that is present but unreadable becomes -1, as
    // the width of "C" shows below.
    EXPECT_EQ(b->xadvance, 0);
    EXPECT_EQ(b->kerning('C'), 4);
    const Glyph* c = font.getGlyph('C');
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, -1);
    // The page stayed at 256 by 256, so x=64 gives 64/256 = 0.25 and y=128 gives 0.5.
    EXPECT_FLOAT_EQ(c->u0, 0.25f);
    EXPECT_FLOAT_EQ(c->v0, 0.5f);
    ASSERT_NE(font.getGlyph('D'), nullptr);
    EXPECT_EQ(font.getGlyph('D')->chnl, 9);
    EXPECT_EQ(font.glyphs().size(), 3u);
    // Each of the three common lines reports the size, even the bare one, and none of them changes
    // it.
    EXPECT_EQ(log.count("  font dimensions: 256x256"), 3);
    EXPECT_TRUE(log.contains("FontManager::parseNumberToken() - cannot parse token width=nope"));
}

TEST(BMFont, RegistryReadsFilesAndReportsMissingOnes) {
    const std::string dir = testsupport::scratchDir("bmfont");
    std::string text;
    // CRLF line ends and an upper-case extension: a "\r" left on the last token of a line must not
    // spoil the numbers.
    for (const auto& line : kSmallFont)
        text += line + "\r\n";
    const std::string path = testsupport::writeFile(dir + "/Small.FNT", text);
    FontManager& fonts = FontManager::instance();
    // The registry is shared by the whole process, so fonts from other tests have to go first. The
    // capture starts afterwards, which makes the first addFont the source of the first line
    // logged.
    fonts.clearFonts();

    testsupport::LogCapture log;
    fonts.addFont("small", path, "small_0.png");
    fonts.addFont("gone", dir + "/missing.fnt", "x.png");
    // Cut short after its first char line: the font is kept, and lines name the file.
    std::string cut;
    // Five lines reach as far as the glyph for "A", so 1 of the 2 declared characters is found.
    // The kernings line added below declares a pair that never follows, giving 0 of 1.
    for (size_t i = 0; i < 5; ++i)
        cut += kSmallFont[i] + "\n";
    cut += "kernings count=1\n";
    const std::string cutPath = testsupport::writeFile(dir + "/cut.fnt", cut);
    fonts.addFont("cut", cutPath, "cut_0.png");
    EXPECT_EQ(log.lines.front(),
              "adding font = small description file = " + path + " texture name = small_0.png");
    EXPECT_TRUE(log.contains("cannot open font description " + dir + "/missing.fnt"));
    EXPECT_TRUE(log.contains("font description " + cutPath +
                             " is missing characters (1 of 2): text using them will not show"));
    EXPECT_TRUE(log.contains("font description " + cutPath +
                             " is missing kerning pairs (0 of 1): text is spaced without them"));
    // Only the cut file: the whole one declares what it holds.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find(" is missing ") != std::string::npos; }),
              2);
    ASSERT_NE(fonts.getFont("cut"), nullptr);
    EXPECT_NE(fonts.getFont("cut")->getGlyph('A'), nullptr);

    Font* small = fonts.getFont("small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->textureName(), "small_0.png");
    EXPECT_EQ(small->kerning('A', 'V'), -2);
    // The missing file left no entry behind, so the lookup returns nullptr and logs the name.
    EXPECT_EQ(fonts.getFont("gone"), nullptr);
    EXPECT_TRUE(log.contains("Cannot find font gone!"));
    fonts.clearFonts();
    EXPECT_EQ(fonts.getFont("small"), nullptr);
}

TEST(BMFont, ProductionFontsCoverPrintableAsciiAndLatin1OnTheirPages) {
    struct Case {
        const char* fnt;
        const char* png;
    };
    for (const Case& c : {Case{"testi.fnt", "testi_0.png"}, Case{"scroller.fnt", "scroller_0.png"}}) {
        FontManager& fonts = FontManager::instance();
        // Both rounds register under the name "f", so the font of the first round is dropped
        // before the second is added.
        fonts.clearFonts();
        fonts.addFont("f", std::string(TEST_SOURCE_DIR) + "/data/fonts/" + c.fnt, c.png);
        const Font* font = fonts.getFont("f");
        ASSERT_NE(font, nullptr) << c.fnt;
        const auto page = TextureManager::loadPNG(std::string(TEST_SOURCE_DIR) + "/data/graphics/" + c.png);
        ASSERT_NE(page, nullptr) << c.png;
        EXPECT_EQ(page->width, page->height);
        // A power of two has a single bit set, and subtracting one flips that bit and all below
        // it: 256 & 255 is 0, but 384 & 383 is 256.
        EXPECT_EQ(page->width & (page->width - 1), 0) << "power of two";

        // 32 to 126 are 95 codes and 160 to 255 are 96. Together with the lookup of each id below,
        // the exact count also rules out extra glyphs.
        EXPECT_EQ(font->glyphs().size(), 95u + 96u) << c.fnt;
        EXPECT_LT(font->kerning('A', 'V'), 0) << c.fnt;
        EXPECT_GT(font->base(), 0);
        // "Ä" measures as wide as "A" plus nothing for its dots, in UTF-8 as read from a script.
        EXPECT_EQ(font->stringWidth("\xC3\x84"), font->stringWidth("A")) << c.fnt;
        std::vector<int> ids;
        for (int id = 32; id <= 126; ++id)
            ids.push_back(id);
        for (int id = 160; id <= 255; ++id)
            ids.push_back(id);
        for (int id : ids) {
            const Glyph* g = font->getGlyph(id);
            ASSERT_NE(g, nullptr) << c.fnt << " " << id;
            EXPECT_GT(g->xadvance, 0);
            EXPECT_TRUE(g->x >= 0 && g->y >= 0 && g->x + g->width <= page->width &&
                        g->y + g->height <= page->height);
            // The font divides by the width its own description declares, the test by that of the
            // image, so the two disagreeing on the page width fails here.
            EXPECT_FLOAT_EQ(g->u1, static_cast<float>(g->x + g->width) / static_cast<float>(page->width));
        }
        // White everywhere, the glyph in alpha: the middle column of "I" is solid.
        const Glyph* i = font->getGlyph('I');
        // Pixels lie row by row with four bytes each: (row * width + column) * 4. For a glyph at
        // 10,20 of size 4 by 12 on a page 256 wide, that is (26 * 256 + 12) * 4 = 26672.
        const size_t middle = (static_cast<size_t>(i->y + i->height / 2) * static_cast<size_t>(page->width) +
                               static_cast<size_t>(i->x + i->width / 2)) *
                              4;
        EXPECT_EQ((std::vector<int>(page->pixels.begin() + middle, page->pixels.begin() + middle + 4)),
                  (std::vector<int>{255, 255, 255, 255}))
            << c.png;
    }
    FontManager::instance().clearFonts();
}
