/*
 * Feeds small documents to the scanner in slices of different sizes and compares its whole token
 * stream, flattened to one string, with an expected string. A source lambda supplies the bytes,
 * and Next() is called until it gives End or Error. The expected string is the same for every
 * slice size, so a token that depended on where a slice ends would show up as a mismatch. The
 * second test goes past the scanner's limits on tag length and depth.
 */
#include "platform/XmlScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace korvani {
namespace {

// The document handed over `step` bytes at a time, so tags, entities and text are cut anywhere.
XmlScanner::Source Slices(const std::string& document, size_t step) {
    // The lambda holds a reference to the document, so the string must outlive the scanner; only
    // the position is its own, which is why it is mutable.
    return [&document, step, at = size_t{0}](char* buffer, size_t size) mutable -> int64_t {
        // Seven bytes with a step of 3 come as 3, 3 and 1; after that n is 0, which tells the
        // scanner the input has ended.
        const size_t n = std::min({step, size, document.size() - at});
        std::memcpy(buffer, document.data() + at, n);
        at += n;
        return static_cast<int64_t>(n);
    };
}

// The tokens as text: "<a x=1>", "</a>", text pieces joined; "!message" at an error.
std::string Tokens(const std::string& document, size_t step, size_t* pieces = nullptr) {
    XmlScanner xml(Slices(document, step));
    std::string out;
    bool inText = false;
    while (true) {
        const XmlScanner::Token token = xml.Next();
        // The bar marks the end of a run of text, not of each piece, so the output does not depend
        // on how many pieces the text came in.
        if (token != XmlScanner::Token::Text && inText) out += "|";
        inText = token == XmlScanner::Token::Text;
        switch (token) {
            case XmlScanner::Token::StartElement:
                out += "<" + std::string(xml.Name());
                if (xml.HasAttribute("x")) out += " x=" + std::string(xml.Attribute("x"));
                out += ">";
                break;
            case XmlScanner::Token::EndElement:
                out += "</" + std::string(xml.Name()) + ">";
                break;
            case XmlScanner::Token::Text:
                if (pieces != nullptr) ++*pieces;
                out += xml.Text();
                break;
            case XmlScanner::Token::End:
                return out;
            case XmlScanner::Token::Error:
                // Tokens read before the error stay in the result, so a case also fixes how far
                // the scanner gets.
                return out + "!" + xml.Error();
        }
    }
}

TEST(XmlScannerTest, ReadsWhatWorkbookPartsHoldWhereverTheSlicesEnd) {
    const struct {
        const char* name;
        std::string document;
        std::string tokens;
    } cases[] = {
        {"elements, attributes and entities",
         "<?xml version=\"1.0\"?><r:a xmlns:r=\"u\" x='1 &amp; 2'><b/>t&lt;e&#x56DB;&#22235;</r:a>",
         "<a x=1 & 2><b></b>t<e四四|</a>"},
        {"a byte order mark, comments and CDATA", "\xEF\xBB\xBF<a><!-- <b> --><![CDATA[<x>&]]></a>",
         "<a><x>&|</a>"},
        {"a '>' inside an attribute value", "<a x=\"1>2\"/>", "<a x=1>2></a>"},
        {"tags that do not pair", "<a><b></a></b>", "<a><b>!结束标签</a>与开始标签不配对"},
        {"a DTD", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "!含有DTD或实体声明"},
        {"an undeclared entity", "<a>&e;</a>", "<a>!含有未声明的实体&e;"},
        {"a NUL character reference", "<a>&#0;</a>", "<a>!字符引用不正确"},
        {"a document cut short", "<a><b>", "<a><b>!文档不完整，缺少</b>"},
        {"text outside the root", "<a/>junk", "<a></a>!根元素之外有文字"},
        {"an empty part", "", "!内容是空的"},
    };
    for (const auto& c : cases) {
        // A step of 1 splits every multi-byte character, entity and tag; 65536 is longer than any
        // document here.
        for (const size_t step : {size_t{1}, size_t{3}, size_t{7}, size_t{1 << 16}})
            EXPECT_EQ(Tokens(c.document, step), c.tokens) << c.name << " in slices of " << step;
    }
}

TEST(XmlScannerTest, AHugeTextComesInPiecesAndAHugeTagIsRefused) {
    const std::string text(3 * XmlScanner::kSlice + 5, 'x');
    size_t pieces = 0;
    EXPECT_EQ(Tokens("<a>" + text + "</a>", XmlScanner::kSlice, &pieces), "<a>" + text + "|</a>");
    // Three full slices and five bytes need at least four pieces when none is longer than a slice.
    EXPECT_GE(pieces, 4u);
    const std::string tag = "<a x=\"" + std::string(XmlScanner::kTagLimit + 10, 'y') + "\"/>";
    EXPECT_TRUE(Tokens(tag, XmlScanner::kSlice) == "!标签太长");
    std::string deep;
    // The <= opens one element more than the limit allows.
    for (size_t i = 0; i <= XmlScanner::kDepthLimit; ++i) deep += "<a>";
    EXPECT_TRUE(Tokens(deep, 64).ends_with("!元素嵌套太深"));
}

}  // namespace
}  // namespace korvani
