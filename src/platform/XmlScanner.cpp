/*
 * Splits XML from a byte source into start, end and text tokens while holding only a window of the
 * input. Next looks at m_buffer from m_pos on, calls Fill when the window cuts a construct off,
 * and hands whole start tags to StartTag, which stores the name and the decoded attributes. m_open
 * lists the open elements, so that end tags can be matched and an unfinished document noticed. The
 * first failure is kept and ends the scan. Attribute values are views that hold only until the
 * scanner moves on.
 */
#include "platform/XmlScanner.h"

#include <cstring>

#include "draw/TextDecoding.h"

namespace korvani {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameEnd(char c) {
    return IsSpace(c) || c == '/' || c == '>' || c == '=';
}

// Cuts the prefix off without looking up its namespace: x:row and row both give row.
std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

// As Fill uses it, the source writes at most the given number of bytes and returns how many, 0 at
// the end and a negative number on failure.
XmlScanner::XmlScanner(Source source) : m_source(std::move(source)) {}

// Sticky: Next returns Error from now on. A later message does not replace the first.
XmlScanner::Token XmlScanner::Fail(std::string message) {
    m_failed = true;
    if (m_error.empty()) m_error = std::move(message);
    return Token::Error;
}

// Drops the bytes before m_pos and appends up to one slice; true only if bytes were added. This
// moves the buffer, so earlier views and absolute positions are void afterwards and only distances
// from m_pos stay valid.
bool XmlScanner::Fill() {
    if (m_eof) return false;
    if (m_pos > 0) {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    const size_t had = m_buffer.size();
    m_buffer.resize(had + kSlice);
    const int64_t got = m_source(m_buffer.data() + had, kSlice);
    // m_eof is set too, so that a failed source is not asked again; m_sourceFailed tells this from
    // a normal end.
    if (got < 0) {
        m_buffer.resize(had);
        m_sourceFailed = true;
        m_eof = true;
        return false;
    }
    m_buffer.resize(had + static_cast<size_t>(got));
    if (got == 0) m_eof = true;
    return got > 0;
}

// Finds `what` at or after m_pos + from, reading more as needed; the markup it closes may be at
// most kTagLimit long.
bool XmlScanner::FindInBuffer(std::string_view what, size_t from, size_t* at) {
    while (true) {
        const size_t found = std::string_view(m_buffer).find(what, m_pos + from);
        if (found != std::string_view::npos) {
            *at = found;
            return true;
        }
        if (m_buffer.size() - m_pos >= kTagLimit) return false;
        // Goes on where a match could still begin. With 100 unread bytes and a three-byte text
        // that is 100 - 3 + 1 = 98, so a match split over two slices is found without searching
        // the rest again.
        from = m_buffer.size() - m_pos >= what.size() ? m_buffer.size() - m_pos - what.size() + 1 : 0;
        if (!Fill()) return false;
    }
}

// Passes over a comment or instruction of any length without keeping it.
bool XmlScanner::SkipPast(std::string_view terminator) {
    while (true) {
        const size_t found = std::string_view(m_buffer).find(terminator, m_pos);
        if (found != std::string_view::npos) {
            m_pos = found + terminator.size();
            return true;
        }
        // The last bytes may be the start of the terminator, so one fewer than its length is kept:
        // two for a three-byte one.
        const size_t keep = terminator.size() - 1;
        if (m_buffer.size() - m_pos > keep) m_pos = m_buffer.size() - keep;
        if (!Fill()) return false;
    }
}

// Copies raw to out with entities resolved in a single pass, so an escaped ampersand followed by
// lt; stays that text and does not become a bracket. out is cleared first and must not be the
// storage raw points into. When it returns false the error is already set.
bool XmlScanner::Decode(std::string_view raw, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < raw.size()) {
        const size_t amp = raw.find('&', i);
        out.append(raw.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
        if (amp == std::string_view::npos) break;
        const size_t semi = raw.find(';', amp);
        // Keeps a stray & from being paired with a distant semicolon. The highest character,
        // &#x10FFFF;, has a distance of 9.
        if (semi == std::string_view::npos || semi - amp > 12) {
            Fail("“&”后面没有完整的实体");
            return false;
        }
        const std::string_view entity = raw.substr(amp + 1, semi - amp - 1);
        if (entity == "lt") {
            out.push_back('<');
        } else if (entity == "gt") {
            out.push_back('>');
        } else if (entity == "amp") {
            out.push_back('&');
        } else if (entity == "quot") {
            out.push_back('"');
        } else if (entity == "apos") {
            out.push_back('\'');
        } else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            uint32_t cp = 0;
            size_t k = hex ? 2 : 1;
            if (k >= entity.size()) {
                Fail("字符引用不正确");
                return false;
            }
            for (; k < entity.size(); ++k) {
                const char c = entity[k];
                const int digit = c >= '0' && c <= '9'                            ? c - '0'
                                  : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                                  : -1;
                // Testing cp before it is multiplied prevents overflow: 0x10FFFF * 16 + 15 still
                // fits in 32 bits. For &#65; cp is 6, then 6 * 10 + 5 = 65, the letter A.
                if (digit < 0 || cp > 0x10FFFF) {
                    Fail("字符引用不正确");
                    return false;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            }
            // XML allows neither character 0 nor surrogates, even written as numbers.
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                Fail("字符引用不正确");
                return false;
            }
            AppendUtf8(out, cp);
        } else {
            // Without a DTD no other entity can be declared.
            Fail("含有未声明的实体&" + std::string(entity) + ";");
            return false;
        }
        i = semi + 1;
    }
    return true;
}

// The first match by local name wins. Entries from m_attributeCount on are leftovers of earlier
// tags and are not looked at. A missing and an empty attribute both give an empty view;
// HasAttribute tells them apart.
std::string_view XmlScanner::Attribute(std::string_view localName) const {
    for (size_t i = 0; i < m_attributeCount; ++i) {
        if (LocalName(m_attributes[i].first) == localName) return m_attributes[i].second;
    }
    return {};
}

bool XmlScanner::HasAttribute(std::string_view localName) const {
    for (size_t i = 0; i < m_attributeCount; ++i) {
        if (LocalName(m_attributes[i].first) == localName) return true;
    }
    return false;
}

// Never calls Fill, so its views into m_buffer stay valid throughout; Next has already brought the
// whole tag into the buffer.
XmlScanner::Token XmlScanner::StartTag(size_t end) {
    // m_buffer[m_pos] is '<' and m_buffer[end] the '>' that closes the tag.
    std::string_view tag(m_buffer.data() + m_pos + 1, end - m_pos - 1);
    const bool selfClosing = !tag.empty() && tag.back() == '/';
    if (selfClosing) tag.remove_suffix(1);
    size_t i = 0;
    while (i < tag.size() && !IsNameEnd(tag[i])) ++i;
    if (i == 0) return Fail("标签没有名字");
    const std::string_view qualified = tag.substr(0, i);
    m_attributeCount = 0;
    while (true) {
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size()) break;
        const size_t nameStart = i;
        while (i < tag.size() && !IsNameEnd(tag[i])) ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        // A slash outside a value and before the tag's end also fails here, since it ends a name
        // without an equals sign.
        if (name.empty() || i >= tag.size() || tag[i] != '=') return Fail("属性写法不正确");
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return Fail("属性值没有引号");
        const char quote = tag[i];
        const size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) return Fail("属性值的引号没有闭合");
        // Entries are reused from tag to tag with their string storage, so the vector only grows.
        if (m_attributes.size() <= m_attributeCount) m_attributes.emplace_back();
        auto& attribute = m_attributes[m_attributeCount++];
        attribute.first.assign(name);
        if (!Decode(tag.substr(i + 1, close - i - 1), attribute.second)) return Token::Error;
        i = close + 1;
    }
    m_name.assign(LocalName(qualified));
    // A self-closing element is not put on m_open. The next call of Next returns its end under the
    // same name, so callers see a pair either way.
    if (selfClosing) {
        m_pendingEnd = true;
    } else {
        if (m_open.size() >= kDepthLimit) return Fail("元素嵌套太深");
        // Kept with its prefix, because the end tag must repeat the full name.
        m_open.emplace_back(qualified);
    }
    m_pos = end + 1;
    return Token::StartElement;
}

XmlScanner::Token XmlScanner::Next() {
    if (m_failed) return Token::Error;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_attributeCount = 0;
        return Token::EndElement;
    }
    while (true) {
        if (m_pos >= m_buffer.size() && !Fill()) {
            // Tested first: a failed source usually leaves elements open too and would be reported
            // as an incomplete document.
            if (m_sourceFailed) return Fail("文件已经损坏，无法解压");
            if (m_inCdata) return Fail("CDATA没有结束");
            if (!m_open.empty()) return Fail("文档不完整，缺少</" + m_open.back() + ">");
            if (!m_started) return Fail("内容是空的");
            return Token::End;
        }
        // A byte order mark takes three bytes, so more is read until they are there. At the end of
        // input Fill fails and the scan goes on with what it has.
        if (!m_started && m_buffer.size() - m_pos < 3 && Fill()) continue;
        if (!m_started && std::string_view(m_buffer).substr(m_pos).starts_with("\xEF\xBB\xBF")) m_pos += 3;
        if (m_inCdata) {
            size_t end = 0;
            const size_t found = std::string_view(m_buffer).find("]]>", m_pos);
            if (found != std::string_view::npos) {
                end = found;
                m_inCdata = false;
            } else {
                // The last two bytes may be the start of the terminator and are held back: of 10
                // unread bytes 8 are returned and 2 wait. One section can thus give several text
                // tokens.
                end = m_buffer.size() >= m_pos + 2 ? m_buffer.size() - 2 : m_pos;
                if (end == m_pos) {
                    if (!Fill()) return Fail("CDATA没有结束");
                    continue;
                }
            }
            // Copied without Decode, since entities have no meaning in CDATA.
            m_text.assign(m_buffer, m_pos, end - m_pos);
            m_pos = m_inCdata ? end : end + 3;
            return Token::Text;
        }
        if (m_buffer[m_pos] != '<') {
            // Character data up to the next tag, or a slice of it.
            const char* begin = m_buffer.data() + m_pos;
            const size_t available = m_buffer.size() - m_pos;
            const void* lt = std::memchr(begin, '<', available);
            size_t length =
                lt != nullptr ? static_cast<size_t>(static_cast<const char*>(lt) - begin) : available;
            if (lt == nullptr && !m_eof) {
                // Keep an entity cut by the slice whole for the next piece.
                const std::string_view piece(begin, length);
                // With AT&am at the end of a slice, AT is returned and &am waits at m_pos for more
                // bytes.
                const size_t amp = piece.rfind('&');
                if (amp != std::string_view::npos && piece.find(';', amp) == std::string_view::npos)
                    length = amp;
                if (length == 0) {
                    if (!Fill())
                        return Fail(m_sourceFailed ? "文件已经损坏，无法解压" : "“&”后面没有完整的实体");
                    continue;
                }
            }
            // Outside the root element white space gives no token and other text is an error.
            if (m_open.empty()) {
                const std::string_view piece(begin, length);
                for (const char c : piece)
                    if (!IsSpace(c)) return Fail("根元素之外有文字");
                m_pos += length;
                continue;
            }
            if (!Decode(std::string_view(begin, length), m_text)) return Token::Error;
            m_pos += length;
            return Token::Text;
        }
        // Markup: make sure its opening is in the buffer.
        while (m_buffer.size() - m_pos < 9 && Fill()) {
        }
        // Taken only after the reads above, which move the buffer. Nine bytes hold the longest
        // opening tested here, that of CDATA, so a cut one is not mistaken for a declaration.
        const std::string_view rest = std::string_view(m_buffer).substr(m_pos);
        if (rest.starts_with("<?")) {
            m_started = true;
            if (!SkipPast("?>")) return Fail("处理指令没有结束");
            continue;
        }
        if (rest.starts_with("<!--")) {
            if (!SkipPast("-->")) return Fail("注释没有结束");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (m_open.empty()) return Fail("根元素之外有CDATA");
            m_pos += 9;
            m_inCdata = true;
            continue;
        }
        // Must follow the comment and CDATA tests, which share this beginning. Decode relies on
        // this refusal when it knows only the five built-in entities.
        if (rest.starts_with("<!")) {
            m_dtd = true;
            return Fail("含有DTD或实体声明");
        }
        m_started = true;
        if (rest.starts_with("</")) {
            size_t end = 0;
            if (!FindInBuffer(">", 0, &end))
                return Fail(m_sourceFailed ? "文件已经损坏，无法解压" : "结束标签没有结束");
            // Built after the search, which may have moved the buffer; rest must not be used from
            // here on.
            std::string_view name(m_buffer.data() + m_pos + 2, end - m_pos - 2);
            while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
            if (m_open.empty() || m_open.back() != name)
                return Fail("结束标签</" + std::string(name) + ">与开始标签不配对");
            m_name.assign(LocalName(name));
            m_open.pop_back();
            // Otherwise the attributes of the last start tag would still be found on this end tag.
            m_attributeCount = 0;
            m_pos = end + 1;
            return Token::EndElement;
        }
        // A start tag: its '>' is the first one outside quoted attribute values.
        size_t end = m_pos + 1;
        char quote = 0;
        while (true) {
            if (end >= m_buffer.size()) {
                if (m_buffer.size() - m_pos >= kTagLimit) return Fail("标签太长");
                // Fill moves the unread bytes to the front, so end is kept as a distance: m_pos
                // 500 and end 620 give 120, and afterwards m_pos is 0 and end is 120.
                const size_t offset = end - m_pos;
                if (!Fill()) return Fail(m_sourceFailed ? "文件已经损坏，无法解压" : "标签没有结束");
                end = m_pos + offset;
                continue;
            }
            const char c = m_buffer[end];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            } else if (c == '<') {
                return Fail("标签里出现了“<”");
            }
            ++end;
        }
        return StartTag(end);
    }
}

}  // namespace korvani
