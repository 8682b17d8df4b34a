#include "platform/xml/detail/Serializer.h"

#include <libxml/xmlsave.h>

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "platform/xml/DomError.h"
#include "platform/xml/detail/Utf.h"

namespace xml::detail {

namespace {

// Text content escaper for xmlSaveSetEscape: "<" and "&" always, ">" only where it
// would close a CDATA marker ("]]>"). Everything else, CR included, stays as it is.
int escapeText(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    unsigned char* o = out;
    unsigned char* oend = out + *outlen;
    const unsigned char* i = in;
    const unsigned char* iend = in + *inlen;
    while (i < iend) {
        const char* rep = nullptr;
        if (*i == '<') rep = "&lt;";
        else if (*i == '&') rep = "&amp;";
        else if (*i == '>' && i - in >= 2 && i[-1] == ']' && i[-2] == ']') rep = "&gt;";
        if (rep) {
            size_t len = std::char_traits<char>::length(rep);
            if (static_cast<size_t>(oend - o) < len) break;
            for (size_t k = 0; k < len; ++k) *o++ = static_cast<unsigned char>(rep[k]);
        } else {
            if (o >= oend) break;
            *o++ = *i;
        }
        ++i;
    }
    *outlen = static_cast<int>(o - out);
    *inlen = static_cast<int>(i - in);
    return *outlen;
}

// libxml2 writes non-ASCII attribute characters as references while the document has
// no encoding name; name one for the duration of a write.
class EncodingNameScope {
public:
    explicit EncodingNameScope(xmlDocPtr doc) : doc_(doc) {
        if (doc_) {
            saved_ = doc_->encoding;
            doc_->encoding = reinterpret_cast<const xmlChar*>("UTF-8");
        }
    }
    ~EncodingNameScope() {
        if (doc_) doc_->encoding = saved_;
    }
    EncodingNameScope(const EncodingNameScope&) = delete;
    EncodingNameScope& operator=(const EncodingNameScope&) = delete;

private:
    xmlDocPtr doc_;
    const xmlChar* saved_ = nullptr;
};

int appendToString(void* context, const char* buffer, int len) {
    static_cast<std::string*>(context)->append(buffer, static_cast<size_t>(len));
    return len;
}

int closeNothing(void*) { return 0; }

// Writes straight into `out` (libxml2's memory buffers reallocate to the exact size on
// every write, which is quadratic on large documents).
void appendTree(std::string& out, xmlNodePtr n) {
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(appendToString, closeNothing, &out, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (!ctxt) throw DomError(DomErrorCode::Io, "cannot serialise");
    xmlSaveSetEscape(ctxt, escapeText);
    EncodingNameScope scope(n->doc);
    xmlSaveTree(ctxt, n);
    xmlSaveClose(ctxt);
}

void appendCrlf(std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out.push_back('\r');
        out.push_back(s[i]);
    }
    s.swap(out);
}

std::string toUtf16Bytes(std::string_view utf8, bool bigEndian) {
    std::u16string w = toU16(utf8);
    std::string out;
    out.reserve(2 + w.size() * 2);
    out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : w) {
        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        if (bigEndian) out += {hi, lo};
        else out += {lo, hi};
    }
    return out;
}

// Through iconv; a character the encoding lacks becomes a character reference.
std::string toIconv(std::string_view utf8, const std::string& name) {
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw DomError(DomErrorCode::Encoding, "unsupported encoding " + name);
    std::string out;
    out.resize(utf8.size() * 2 + 16);
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    size_t used = 0;
    while (inLeft > 0) {
        char* o = out.data() + used;
        size_t oLeft = out.size() - used;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        used = out.size() - oLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // One UTF-8 character that the target lacks (or a broken byte).
            auto* p = reinterpret_cast<const unsigned char*>(in);
            int len = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
            if (static_cast<size_t>(len) > inLeft) len = static_cast<int>(inLeft);
            std::u16string w = toU16(std::string_view(in, static_cast<size_t>(len)));
            char32_t cp = w.empty() ? 0xFFFD : w[0];
            if (w.size() == 2) cp = 0x10000 + ((w[0] - 0xD800) << 10) + (w[1] - 0xDC00);
            char ref[16];
            int n = std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(cp));
            if (out.size() - used < static_cast<size_t>(n)) out.resize(out.size() * 2 + 16);
            out.replace(used, static_cast<size_t>(n), ref, static_cast<size_t>(n));
            used += static_cast<size_t>(n);
            in += len;
            inLeft -= static_cast<size_t>(len);
        }
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

}  // namespace

std::string serializeNode(xmlNodePtr n) {
    std::string out;
    appendTree(out, n);
    // An attribute is written as it stands in a tag: drop the leading space.
    if (n->type == XML_ATTRIBUTE_NODE && !out.empty() && out[0] == ' ') out.erase(0, 1);
    return out;
}

std::string serializeDocument(const DocCore& core, bool forFile) {
    const SourceFormat& f = core.format;
    std::string out;
    if (f.hasDeclaration) {
        out += "<?xml version=\"" + f.version + "\"";
        if (forFile && !f.declaredEncoding.empty()) out += " encoding=\"" + f.declaredEncoding + "\"";
        if (f.standalone >= 0) out += f.standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
        out += "?>\n";
    }
    for (xmlNodePtr c = core.doc->children; c; c = c->next) {
        if (c->type == XML_DTD_NODE && c == reinterpret_cast<const xmlNode*>(f.rawDoctypeFor) && !f.rawDoctype.empty())
            out += f.rawDoctype;
        else
            appendTree(out, c);
        out += '\n';
    }
    if (f.crlf) appendCrlf(out);
    return out;
}

std::string encodeForFile(std::string_view utf8, const SourceFormat& f) {
    switch (f.encoding) {
    case SourceFormat::Encoding::Utf8: return (f.byteOrderMark ? "\xEF\xBB\xBF" : "") + std::string(utf8);
    case SourceFormat::Encoding::Utf16LE: return toUtf16Bytes(utf8, false);
    case SourceFormat::Encoding::Utf16BE: return toUtf16Bytes(utf8, true);
    case SourceFormat::Encoding::Iconv: return toIconv(utf8, f.iconvName);
    }
    return std::string(utf8);
}

}  // namespace xml::detail
