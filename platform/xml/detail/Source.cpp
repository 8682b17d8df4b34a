#include "platform/xml/detail/Source.h"

#include <iconv.h>

#include <cerrno>

#include "platform/xml/detail/Utf.h"

namespace xml::detail {

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Value of a pseudo-attribute in the XML declaration `decl` (without "<?xml", "?>").
std::string pseudoAttribute(std::string_view decl, std::string_view name) {
    size_t pos = 0;
    while ((pos = decl.find(name, pos)) != std::string_view::npos) {
        size_t p = pos + name.size();
        bool boundary = pos == 0 || isSpace(decl[pos - 1]);
        while (p < decl.size() && isSpace(decl[p])) ++p;
        if (boundary && p < decl.size() && decl[p] == '=') {
            ++p;
            while (p < decl.size() && isSpace(decl[p])) ++p;
            if (p < decl.size() && (decl[p] == '"' || decl[p] == '\'')) {
                size_t e = decl.find(decl[p], p + 1);
                if (e != std::string_view::npos) return std::string(decl.substr(p + 1, e - p - 1));
            }
        }
        pos += name.size();
    }
    return {};
}

// The XML declaration's inside, when the text opens with one.
bool declarationOf(std::string_view text, std::string_view& decl) {
    if (text.substr(0, 5) != "<?xml" || text.size() < 6 || !isSpace(text[5])) return false;
    size_t e = text.find("?>");
    if (e == std::string_view::npos) return false;
    decl = text.substr(5, e - 5);
    return true;
}

// End (one past) of the DOCTYPE declaration that starts at `p`, or npos.
size_t doctypeEnd(std::string_view t, size_t p) {
    bool inSubset = false;
    while (p < t.size()) {
        char c = t[p];
        if (c == '"' || c == '\'') {
            size_t e = t.find(c, p + 1);
            if (e == std::string_view::npos) return e;
            p = e + 1;
        } else if (inSubset && t.compare(p, 4, "<!--") == 0) {
            size_t e = t.find("-->", p + 4);
            if (e == std::string_view::npos) return e;
            p = e + 3;
        } else if (inSubset && t.compare(p, 2, "<?") == 0) {
            size_t e = t.find("?>", p + 2);
            if (e == std::string_view::npos) return e;
            p = e + 2;
        } else if (c == '[' && !inSubset) {
            inSubset = true;
            ++p;
        } else if (c == ']' && inSubset) {
            inSubset = false;
            ++p;
        } else if (c == '>' && !inSubset) {
            return p + 1;
        } else {
            ++p;
        }
    }
    return std::string_view::npos;
}

std::string viaIconv(std::string_view bytes, const std::string& from, std::string& error) {
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        error = "unsupported encoding " + from;
        return {};
    }
    std::string out(bytes.size() * 3 / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    while (inLeft > 0) {
        char* o = out.data() + used;
        size_t oLeft = out.size() - used;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        used = out.size() - oLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        error = "invalid " + from + " byte at offset " + std::to_string(bytes.size() - inLeft);
        iconv_close(cd);
        return {};
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

std::string fromUtf16(std::string_view b, bool bigEndian) {
    std::u16string w;
    w.reserve(b.size() / 2);
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        auto x = static_cast<unsigned char>(b[i]), y = static_cast<unsigned char>(b[i + 1]);
        w.push_back(static_cast<char16_t>(bigEndian ? (x << 8) | y : (y << 8) | x));
    }
    return toU8(w);
}

}  // namespace

std::string iconvNameFor(std::string_view declared) {
    std::string u = upper(declared);
    if (u.empty() || u == "UTF-8" || u == "UTF8" || u == "UTF-16" || u == "UTF16") return {};
    static constexpr const char* kShiftJis[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "X-SJIS", "MS_KANJI",
                                                "CSSHIFTJIS", "WINDOWS-31J", "CP932", "MS932"};
    for (const char* name : kShiftJis)
        if (u == name) return "CP932";
    return std::string(declared);
}

DecodedSource decodeBytes(std::string_view b) {
    DecodedSource d;
    auto byte = [&b](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100u; };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        d.format.byteOrderMark = true;
        d.utf8 = std::string(b.substr(3));
        d.converted = true;
    } else if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == '<' && byte(1) == 0 && byte(2) == '?' && byte(3) == 0)) {
        d.format.encoding = SourceFormat::Encoding::Utf16LE;
        d.utf8 = fromUtf16(b.substr(byte(0) == 0xFF ? 2 : 0), false);
        d.converted = true;
    } else if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && byte(1) == '<' && byte(2) == 0 && byte(3) == '?')) {
        d.format.encoding = SourceFormat::Encoding::Utf16BE;
        d.utf8 = fromUtf16(b.substr(byte(0) == 0xFE ? 2 : 0), true);
        d.converted = true;
    } else {
        std::string_view decl;
        std::string name;
        if (declarationOf(b, decl)) name = iconvNameFor(pseudoAttribute(decl, "encoding"));
        if (!name.empty()) {
            d.format.encoding = SourceFormat::Encoding::Iconv;
            d.format.iconvName = name;
            d.utf8 = viaIconv(b, name, d.error);
            d.converted = true;
        }
    }
    const bool utf16 = d.format.encoding == SourceFormat::Encoding::Utf16LE ||
                       d.format.encoding == SourceFormat::Encoding::Utf16BE;
    if (utf16 && b.size() % 2 != 0)
        d.warning = "the UTF-16 file ends in half a character: its last byte was left out";
    return d;
}

bool scanProlog(std::string_view t, SourceFormat& f) {
    size_t lf = t.find('\n');
    f.crlf = lf != std::string_view::npos && lf > 0 && t[lf - 1] == '\r';
    const bool lineEndSeen = lf != std::string_view::npos;
    size_t p = 0;
    std::string_view decl;
    if (declarationOf(t, decl)) {
        f.hasDeclaration = true;
        std::string v = pseudoAttribute(decl, "version");
        if (!v.empty()) f.version = v;
        f.declaredEncoding = pseudoAttribute(decl, "encoding");
        std::string sa = pseudoAttribute(decl, "standalone");
        f.standalone = sa.empty() ? -1 : sa == "yes" ? 1 : 0;
        p = t.find("?>") + 2;
    }
    // Skip white space, comments and processing instructions up to a DOCTYPE.
    while (p < t.size()) {
        if (isSpace(t[p])) {
            ++p;
        } else if (t.compare(p, 4, "<!--") == 0) {
            size_t e = t.find("-->", p + 4);
            if (e == std::string_view::npos) return false;
            p = e + 3;
        } else if (t.compare(p, 2, "<?") == 0) {
            size_t e = t.find("?>", p + 2);
            if (e == std::string_view::npos) return false;
            p = e + 2;
        } else if (t.compare(p, 9, "<!DOCTYPE") == 0) {
            size_t e = doctypeEnd(t, p + 9);
            if (e != std::string_view::npos) {
                f.rawDoctype = std::string(t.substr(p, e - p));
                // Line ends inside are written back by the CR LF pass.
                if (f.crlf) {
                    std::string s;
                    for (size_t i = 0; i < f.rawDoctype.size(); ++i)
                        if (!(f.rawDoctype[i] == '\r' && i + 1 < f.rawDoctype.size() && f.rawDoctype[i + 1] == '\n'))
                            s.push_back(f.rawDoctype[i]);
                    f.rawDoctype.swap(s);
                }
            }
            return lineEndSeen && e != std::string_view::npos;
        } else {
            return lineEndSeen;
        }
    }
    return false;
}

}  // namespace xml::detail
