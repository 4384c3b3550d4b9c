/*
 * Pins down the byte format shared with the tool: frame headers, the short number fields inside
 * payloads, and file digests. A header is four bytes of order followed by a size padded with
 * blanks to eleven bytes, and the encoder's output is read back through the parser to show that
 * the two agree. The two number parsers differ on purpose in these tables: the header size stops
 * at the first byte that is no digit, while a field must hold nothing but digits and surrounding
 * blanks.
 */
#include <gtest/gtest.h>

#include "boot/toollink/ToolLinkDigest.h"
#include "boot/toollink/ToolLinkFrame.h"

using boot::parseFieldNumber;
using boot::parseFrameHeader;

TEST(ToolLinkFrame, SizeFieldIsItsLeadingDigits) {
    // A missing size means the whole header is refused. Eleven digits exceed 32 bits, hence the
    // 64-bit type.
    struct Case {
        std::string header;
        std::optional<uint64_t> size;
    } cases[] = {
        {"flst123        ", 123},
        {"tran0          ", 0},
        {"PATH99999999999", 99999999999ull},
        {"ufin12 3       ", 12},  // reading stops at the first other byte
        {"ufin7x         ", 7},
        {"flst 12        ", std::nullopt},
        {"flst           ", std::nullopt},
        {"flst-1         ", std::nullopt},
    };
    for (const auto& c : cases) {
        auto h = parseFrameHeader(c.header);
        // This has to be an ASSERT: once both sides agree, the skip below makes it valid to read
        // the expected size.
        ASSERT_EQ(h.has_value(), c.size.has_value()) << c.header;
        if (!h) continue;
        EXPECT_EQ(h->order, c.header.substr(0, 4));
        EXPECT_EQ(h->size, *c.size) << c.header;
    }
    // Digits are present, but six bytes are not a full header.
    EXPECT_FALSE(parseFrameHeader("flst12"));
}

TEST(ToolLinkFrame, EncodedFramePadsTheSizeAndReadsBack) {
    EXPECT_EQ(boot::encodeFrame("ulst", "[]"), "ulst2          []");
    EXPECT_EQ(boot::encodeFrame("PATH", ""), "PATH0          ");
    std::string payload(12345, 'x');
    std::string f = boot::encodeFrame("ufin", payload);
    auto h = parseFrameHeader(std::string_view(f).substr(0, boot::kHeaderBytes));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->size, payload.size());
    EXPECT_EQ(f.substr(boot::kHeaderBytes), payload);
}

TEST(ToolLinkFrame, FieldNumbersAllowBlanksAroundTheDigits) {
    struct Case {
        std::string field;
        std::optional<uint32_t> value;
    } cases[] = {
        {"12  ", 12}, {"  12", 12}, {" 12 ", 12}, {"0012", 12}, {"9999", 9999}, {"0   ", 0},
        {"    ", std::nullopt}, {"1 2 ", std::nullopt}, {"-1  ", std::nullopt}, {"12a ", std::nullopt},
        {std::string("1\0  ", 4), std::nullopt},
    };
    // The field with a zero byte is built with an explicit length, as the string would otherwise
    // end after the 1. A zero byte does not count as a blank.
    for (const auto& c : cases) EXPECT_EQ(parseFieldNumber(c.field), c.value) << "'" << c.field << "'";
}

TEST(ToolLinkDigest, IsBase64OfTheHexMd5) {
    EXPECT_EQ(boot::digestOf(""), "ZDQxZDhjZDk4ZjAwYjIwNGU5ODAwOTk4ZWNmODQyN2U=");
    EXPECT_EQ(boot::digestOf("abc"), "OTAwMTUwOTgzY2QyNGZiMGQ2OTYzZjdkMjhlMTdmNzI=");
    // The input to base64 is the 32 hex characters, not the 16 raw bytes: 32 bytes make 11 groups
    // of four, so 44 characters.
    EXPECT_EQ(boot::digestOf("abc").size(), 44u);
    EXPECT_EQ(boot::base64Encode("a"), "YQ==");
    EXPECT_EQ(boot::base64Encode("ab"), "YWI=");
    EXPECT_EQ(boot::base64Encode(""), "");
}

TEST(ToolLinkDigest, PiecesGiveTheDigestOfTheWhole) {
    std::string bytes;
    // Stepping by 7 runs through all 256 byte values, zero included, so a digest that stopped at a
    // zero byte would differ.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
    boot::FileDigest d;
    // 1000 is no multiple of MD5's 64-byte block, so the digest must carry a partial block from
    // one piece to the next.
    for (size_t at = 0; at < bytes.size(); at += 1000) d.update(bytes.data() + at, std::min<size_t>(1000, bytes.size() - at));
    EXPECT_EQ(d.finish(), boot::digestOf(bytes));
}
