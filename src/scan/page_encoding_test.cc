/*
 * Checks the declared functions by running tables of small inputs and comparing exact results:
 * label lookup, the sniffing of a page's start, the label in a meta's content, the repair of stray
 * bytes and the piecewise decoder. Each test holds its own table and loops over it, so a new case
 * is a new row, and rows share no state. Decoder rows go through the helper Decoded, which calls
 * Start, then Decode for each piece, then Finish, the order a decoder needs for one page.
 */
#include "scan/page_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::scan {
namespace {

using enum PageEncoding;

// Labels are matched whole once the case and the blanks around them are put aside: "latin1" is
// known, while "latin-1" and "utf-8x" give kOther rather than the nearest known name. A label of
// blanks alone counts as empty and gives kUndeclared.
TEST(PageEncoding, Labels) {
  struct Case {
    std::string_view label;
    PageEncoding encoding;
  };
  const std::vector<Case> cases = {
      {"utf-8", kUtf8},
      {" UTF8\t", kUtf8},
      {"unicode-1-1-utf-8", kUtf8},
      {"windows-1252", kWindows1252},
      {"ISO-8859-1", kWindows1252},
      {"latin1", kWindows1252},
      {"us-ascii", kWindows1252},
      {"ascii", kWindows1252},
      {"cp1252", kWindows1252},
      {"iso_8859-1:1987", kWindows1252},
      {"windows-1250", kWindows1250},
      {"cp1251", kWindows1251},
      {"latin2", kIso8859_2},
      {"ISO_8859-2:1987", kIso8859_2},
      {"l9", kIso8859_15},
      {"iso-8859-15", kIso8859_15},
      {"KOI8-R", kKoi8R},
      {"koi", kKoi8R},
      {"utf-16", kUtf16Le},
      {"UTF-16LE", kUtf16Le},
      {"utf-16be", kUtf16Be},
      {"shift_jis", kOther},
      {"iso-8859-3", kOther},
      {"latin-1", kOther},
      {"utf-8x", kOther},
      {"", kUndeclared},
      {"  ", kUndeclared},
  };
  for (const Case& c : cases) {
    // The quotes in the message make blanks around a failing label visible.
    EXPECT_EQ(EncodingOfLabel(c.label), c.encoding) << '"' << c.label << '"';
  }
}

TEST(PageEncoding, SniffedFromTheMarkOrAMeta) {
  struct Case {
    // Owned, not a view, since the last rows are built by concatenation and those temporaries end
    // with the initializer of the table.
    std::string head;
    PageEncoding encoding;
    // Rows without a byte order mark leave this out, so they also check that a meta never sets a
    // mark length.
    std::size_t bom = 0;
  };
  // Places a meta at the edge of the prescan. After 1000 blanks the 21 bytes of the tag end at
  // 1021, inside the 1024 looked at; with 24 blanks more the tag starts at offset 1024, the first
  // byte past them.
  const std::string spaces(1000, ' ');
  const std::vector<Case> cases = {
      // A byte order mark wins over any meta.
      {"\xEF\xBB\xBF<meta charset=latin1>", kUtf8, 3},
      {std::string("\xFF\xFE<\0m\0", 6), kUtf16Le, 2},
      {"\xFE\xFF\0<", kUtf16Be, 2},
      {"\xFE", kUndeclared},
      {"", kUndeclared},
      // The two forms of meta, in any case and quoting, attributes in any order.
      {"<meta charset=iso-8859-1><a href=x>", kWindows1252},
      {"<!DOCTYPE html><HTML><Head><META CHARSET='Latin1'>", kWindows1252},
      {"<meta charset=\" windows-1252 \">", kWindows1252},
      {"<meta/charset=latin1>", kWindows1252},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">",
       kWindows1252},
      {"<meta content=\"text/html;charset=latin1\" http-equiv=content-type>", kWindows1252},
      {"<meta http-equiv=content-type content='text/html; charset=\"latin1\"'>", kWindows1252},
      {"<meta charset=utf-8>", kUtf8},
      {"<meta charset=shift_jis>", kOther},
      {"<meta charset=a>", kOther},
      {"<p>\n<Meta charset=a>", kOther},
      // A content without the pragma names nothing; the first meta that names one counts.
      {"<meta content=\"text/html; charset=latin1\"><meta charset=utf-8>", kUtf8},
      {"<meta http-equiv=refresh content=\"charset=latin1\">", kUndeclared},
      {"<meta charset=latin1><meta charset=utf-8>", kWindows1252},
      {"<meta charset=><meta charset=latin1>", kWindows1252},
      {"<meta charset=utf-8 charset=latin1>", kUtf8},
      // A meta can be read byte by byte: one naming UTF-16 is UTF-8.
      {"<meta charset=utf-16>", kUtf8},
      // Not a meta: in a comment, in another tag's value, a longer name, past the first 1024
      // bytes.
      {"<!-- <meta charset=latin1> --><meta charset=utf-8>", kUtf8},
      {"<!--><meta charset=latin1>", kWindows1252},
      {"<!-- > <meta charset=latin1> --><meta charset=utf-8>", kUtf8},
      {"<p title=\"<meta charset=latin1>\"><meta charset=utf-8>", kUtf8},
      {"</p title=\"<meta charset=latin1>\">", kUndeclared},
      {"<!x <meta charset=latin1>", kUndeclared},
      {"<metas charset=latin1>", kUndeclared},
      {"<meta", kUndeclared},
      {"<meta charset=latin1", kUndeclared},
      {spaces + "<meta charset=latin1>", kWindows1252},
      {spaces + std::string(24, ' ') + "<meta charset=latin1>", kUndeclared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const SniffedEncoding got = SniffPageEncoding(c.head);
    EXPECT_EQ(got.encoding, c.encoding);
    EXPECT_EQ(got.bom, c.bom);
  }
}

TEST(PageEncoding, CharsetOfContent) {
  struct Case {
    std::string_view content;
    bool found;
    std::string_view label;
  };
  const std::vector<Case> cases = {
      {"text/html; charset=latin1", true, "latin1"},
      {"text/html; CharSet = \"utf-8\" ", true, "utf-8"},
      {"charset='x y';z", true, "x y"},
      {"charset=latin1;x", true, "latin1"},
      {"charsetx; charset=latin1", true, "latin1"},
      {"charset=\"latin1", false, ""},
      {"charset", false, ""},
      {"text/html", false, ""},
  };
  for (const Case& c : cases) {
    std::string_view label;
    EXPECT_EQ(CharsetOfContent(c.content, label), c.found) << c.content;
    // The label is compared only when one was found, so what the function leaves in it on false is
    // not fixed by this test. An unclosed quote, as in the row with "latin1 after a lone quote,
    // counts as no label.
    if (c.found) {
      EXPECT_EQ(label, c.label) << c.content;
    }
  }
}

TEST(PageEncoding, StrayBytesAreWindows1252) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A rejected sequence is replaced byte by byte, not as one character: E0 80 80 becomes the UTF-8
  // of E0 (C3 A0) and then twice that of 80 (E2 82 AC). In the long row the stray byte is at
  // offset 27 of 28, so three words of eight pass as ASCII and the loop over single bytes finds
  // it.
  const std::vector<Case> cases = {
      {"caf\xE9.html", "caf\xC3\xA9.html"},
      {"\x80\x9F\xA0\xFF", "\xE2\x82\xAC\xC5\xB8\xC2\xA0\xC3\xBF"},
      // The five bytes windows-1252 leaves out are the controls of their number.
      {"\x81\x8D", "\xC2\x81\xC2\x8D"},
      // Valid UTF-8 beside stray bytes stays.
      {"\xE9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
      {"a long ASCII run before it \xE9", "a long ASCII run before it \xC3\xA9"},
      // Cut, overlong and surrogate sequences and values past 10FFFFh are stray bytes.
      {"a\xC3", "a\xC3\x83"},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xE0\x80\x80", "\xC3\xA0\xE2\x82\xAC\xE2\x82\xAC"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    // The repair works in place, so a copy keeps the input for the messages.
    std::string text = c.in;
    EXPECT_TRUE(RepairStrayBytes(text)) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
  // Valid text must return false and stay unchanged, even at the limits: F4 8F BF BF is U+10FFFF,
  // the last code point, and ED 9F BF is U+D7FF, the last before the surrogates.
  for (std::string valid : {"", "plain.html", "caf\xC3\xA9", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80",
                            "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"}) {
    const std::string before = valid;
    EXPECT_FALSE(RepairStrayBytes(valid)) << before;
    EXPECT_EQ(valid, before);
  }
}

// `page` decoded in pieces of `piece` bytes (all at once for 0).
std::string Decoded(PageEncoding encoding, std::size_t skip, std::string_view page,
                    std::size_t piece) {
  PageDecoder decoder;
  decoder.Start(encoding, skip);
  // One more than the size gives a single piece and keeps the step above zero, without which the
  // loop would not advance.
  if (piece == 0) piece = page.size() + 1;
  std::string out;
  for (std::size_t at = 0; at < page.size(); at += piece) {
    // Appended at once, because the view that Decode returns is valid only until the next call.
    out += decoder.Decode(page.data() + at, std::min(piece, page.size() - at));
  }
  // Needed even when all bytes were given: a high surrogate or odd byte still pending comes out
  // only here, as U+FFFD.
  out += decoder.Finish();
  return out;
}

TEST(PageEncoding, PagesDecodedInAnyPieces) {
  struct Case {
    PageEncoding encoding;
    std::size_t skip;
    std::string page;
    std::string utf8;
  };
  using namespace std::string_literals;
  // UTF-16 rows carry the s suffix so that their zero bytes stay in the string. The single-byte
  // rows pick bytes that tell the tables apart: 80h is the euro sign in windows-1252, the control
  // U+0080 in ISO-8859-2 and U+2500 in KOI8-R.
  const std::vector<Case> cases = {
      {kWindows1252, 0, "<a href=\"caf\xE9.html\">\x80",
       "<a href=\"caf\xC3\xA9.html\">\xE2\x82\xAC"},
      // The other single-byte encodings, at bytes where they differ from windows-1252.
      {kWindows1250, 0, "\x8A\xE8\x81", "\xC5\xA0\xC4\x8D\xC2\x81"},
      {kWindows1251, 0, "\xC0\xFF\x88", "\xD0\x90\xD1\x8F\xE2\x82\xAC"},
      {kIso8859_2, 0, "\xA1\xE8\x80", "\xC4\x84\xC4\x8D\xC2\x80"},
      {kIso8859_15, 0, "\xA4\xBD\xE9", "\xE2\x82\xAC\xC5\x93\xC3\xA9"},
      {kKoi8R, 0, "\xC1\xE1\x80", "\xD0\xB0\xD0\x90\xE2\x94\x80"},
      {kUtf16Le, 2, "\xFF\xFE<\0a\0 \0\xE9\0\n\0"s, "<a \xC3\xA9\n"},
      {kUtf16Be, 2, "\xFE\xFF\0<\0a\x20\xAC"s, "<a\xE2\x82\xAC"},
      // A surrogate pair is one character; an unpaired surrogate, or an odd last byte, is
      // U+FFFD.
      {kUtf16Le, 0, "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
      {kUtf16Le, 0, "\x3D\xD8<\0"s, "\xEF\xBF\xBD<"},
      {kUtf16Le, 0, "\x00\xDE<\0"s, "\xEF\xBF\xBD<"},
      {kUtf16Le, 0, "\x3D\xD8"s, "\xEF\xBF\xBD"},
      {kUtf16Be, 0, "\0<\0"s, "<\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // The result must not depend on where the page is cut. With 3D D8 00 DE, size 1 splits both
    // code units, size 2 parts the surrogates D83D and DE00, and size 3 cuts inside the second
    // unit; each must give U+1F600. Size 1 also splits a two-byte mark, so the skip has to carry
    // over from one call to the next.
    for (std::size_t piece : {0, 1, 2, 3, 5}) {
      EXPECT_EQ(Decoded(c.encoding, c.skip, c.page, piece), c.utf8) << piece;
    }
  }
  // One decoder is started again for each encoding, and PassesThrough is asked before any bytes
  // are given, so the answer has to follow from Start alone.
  PageDecoder decoder;
  for (PageEncoding through : {kUndeclared, kUtf8, kOther}) {
    decoder.Start(through, 0);
    EXPECT_TRUE(decoder.PassesThrough());
  }
  for (PageEncoding converted : {kWindows1252, kWindows1250, kWindows1251, kIso8859_2, kIso8859_15,
                                 kKoi8R, kUtf16Le, kUtf16Be}) {
    decoder.Start(converted, 0);
    EXPECT_FALSE(decoder.PassesThrough());
  }
}

}  // namespace
}  // namespace webtrawl::scan
