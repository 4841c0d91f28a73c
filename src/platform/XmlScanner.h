#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// A pull reader for the XML parts of a workbook that holds no more than a slice of the part: text
// comes out in pieces of at most a slice, so a single huge text (a bomb of one string) costs
// nothing to pass over. It reads UTF-8, checks that tags nest, decodes the predefined entities and
// character references, and refuses a DTD (entity expansion) and undeclared entities.
class XmlScanner {
public:
    // Fills `buffer` with up to `size` bytes of the part: how many, 0 at its end, -1 when it fails.
    using Source = std::function<int64_t(char* buffer, size_t size)>;
    enum class Token { StartElement, EndElement, Text, End, Error };

    explicit XmlScanner(Source source);

    Token Next();
    // StartElement and EndElement: the name without its namespace prefix.
    std::string_view Name() const { return m_name; }
    // StartElement: the value of the attribute of this local name; empty when it has none.
    std::string_view Attribute(std::string_view localName) const;
    bool HasAttribute(std::string_view localName) const;
    // Text: the next piece of character data, decoded.
    std::string_view Text() const { return m_text; }
    // Error: why (UTF-8, for the operator), and whether it was a DTD or the source that failed.
    const std::string& Error() const { return m_error; }
    bool DtdRefused() const { return m_dtd; }
    bool SourceFailed() const { return m_sourceFailed; }

    static constexpr size_t kSlice = 1 << 16;
    static constexpr size_t kTagLimit = 1 << 20;
    static constexpr size_t kDepthLimit = 256;

private:
    bool Fill();
    bool FindInBuffer(std::string_view what, size_t from, size_t* at);
    bool SkipPast(std::string_view terminator);
    Token Fail(std::string message);
    Token StartTag(size_t end);
    bool Decode(std::string_view raw, std::string& out);

    Source m_source;
    std::string m_buffer;
    size_t m_pos = 0;
    bool m_eof = false;
    bool m_started = false;
    bool m_failed = false;
    bool m_pendingEnd = false;
    bool m_inCdata = false;
    bool m_dtd = false;
    bool m_sourceFailed = false;
    std::string m_name;
    std::string m_text;
    std::vector<std::string> m_open;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    size_t m_attributeCount = 0;
    std::string m_error;
};

}  // namespace korvani
