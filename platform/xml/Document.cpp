#include "platform/xml/Document.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <climits>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

#include "platform/files/TempBeside.h"
#include "platform/xml/detail/Core.h"
#include "platform/xml/detail/DocumentCopy.h"
#include "platform/xml/detail/EntityMeasure.h"
#include "platform/xml/detail/ParseArena.h"
#include "platform/xml/detail/Serializer.h"
#include "platform/xml/detail/Source.h"
#include "platform/xml/detail/Utf.h"

namespace xml {

namespace {

void ignoreGenericError(void*, const char*, ...) {}

// Silences libxml2's generic error output for its lifetime and restores the handler.
class QuietGenericErrors {
public:
    QuietGenericErrors() : context_(xmlGenericErrorContext), handler_(xmlGenericError) {
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(context_, handler_); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    void* context_;
    xmlGenericErrorFunc handler_;
};

}  // namespace

using namespace detail;

namespace {

// Parser options: never the network, never an external DTD or entity, entities kept
// as references, libxml2's default depth and amplification limits (no XML_PARSE_HUGE),
// errors collected rather than printed. The input is always UTF-8 by then.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

// Refuses every external resource, whatever asks for it.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        InstallParseArena();
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternal);
    });
}

bool isXmlWhiteSpace(const xmlChar* s) {
    if (!s) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// xml:space on this element: 1 preserve, 0 default, -1 not given.
int spaceAttribute(xmlNodePtr e) {
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
        if (a->ns && a->ns->prefix && xmlStrEqual(a->ns->prefix, BAD_CAST "xml") && xmlStrEqual(a->name, BAD_CAST "space")) {
            xmlChar* v = xmlNodeListGetString(e->doc, a->children, 1);
            int r = v && xmlStrEqual(v, BAD_CAST "preserve") ? 1 : 0;
            xmlFree(v);
            return r;
        }
    }
    return -1;
}

// Drops the text nodes made only of white space, as the DOM does on load unless white
// space is preserved; xml:space="preserve" keeps them below it. No handle exists yet.
void dropWhiteSpaceText(xmlDocPtr doc) {
    std::vector<std::pair<xmlNodePtr, bool>> stack;
    for (xmlNodePtr c = doc->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) stack.emplace_back(c, false);
    while (!stack.empty()) {
        auto [e, preserve] = stack.back();
        stack.pop_back();
        if (e->properties) {
            int s = spaceAttribute(e);
            if (s >= 0) preserve = s == 1;
        }
        xmlNodePtr c = e->children;
        while (c) {
            xmlNodePtr next = c->next;
            if (c->type == XML_TEXT_NODE && !preserve && isXmlWhiteSpace(c->content)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            } else if (c->type == XML_ELEMENT_NODE) {
                stack.emplace_back(c, preserve);
            }
            c = next;
        }
    }
}

ParseError errorFrom(const xmlError* err, std::string_view text, const std::u16string& url) {
    ParseError pe;
    pe.url = url;
    pe.errorCode = err && err->code ? err->code : XML_ERR_INTERNAL_ERROR;
    std::string msg = err && err->message ? err->message : "the document could not be parsed";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    pe.reason = toU16(msg);
    pe.line = err ? err->line : 0;
    pe.linepos = err ? err->int2 : 0;
    // The source line, and the byte offset of the error in it.
    size_t start = 0;
    for (long l = 1; l < pe.line && start != std::string_view::npos; ++l) {
        start = text.find('\n', start);
        if (start != std::string_view::npos) ++start;
    }
    if (pe.line > 0 && start != std::string_view::npos && start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, std::min<size_t>(end == std::string_view::npos ? text.size() - start : end - start, 1024));
        pe.srcText = toU16(line);
        pe.filepos = static_cast<long>(start) + (pe.linepos > 0 ? pe.linepos - 1 : 0);
    }
    return pe;
}

ParseError simpleError(long code, const std::string& reason, const std::u16string& url) {
    ParseError pe;
    pe.errorCode = code;
    pe.reason = toU16(reason);
    pe.url = url;
    return pe;
}

// One read of up to `length` bytes, begun again when a signal cut it short: the bytes
// read (0 at the end), or -1 with errno set.
ssize_t readSome(int fd, char* buffer, std::size_t length) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, length);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// The bytes of a regular file, read with plain system calls: a stream would throw on a
// read error (a folder read as a file, a failing disk) instead of telling it.
struct ReadResult {
    long code = 0;  // 0, or the parser's error code for what went wrong
    std::string reason;
};

ReadResult readWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EISDIR) return {XML_IO_EISDIR, "the path is a folder"};
        return {XML_IO_ENOENT, "the file could not be opened"};
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return {XML_IO_EISDIR, "the path is a folder"};
    }
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = readSome(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            bytes.clear();
            if (error == EISDIR) return {XML_IO_EISDIR, "the path is a folder"};
            return {XML_IO_EIO, std::string("the file could not be read: ") + std::strerror(error)};
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return {};
}

// The text handed to the parser piece by piece: its input buffer stays a few pages, used
// again and again, where a copy of a large document would take fresh ones. After the
// text, the rest of a file is read from its descriptor, if one is given.
struct TextFeed {
    std::string_view text;
    int fd = -1;
    bool failed = false;  // the file could not be read to its end
    static int read(void* context, char* buffer, int length) {
        auto* feed = static_cast<TextFeed*>(context);
        const std::size_t wanted = static_cast<std::size_t>(std::max(length, 0));
        if (!feed->text.empty() || feed->fd < 0) {
            const std::size_t count = std::min(feed->text.size(), wanted);
            std::memcpy(buffer, feed->text.data(), count);
            feed->text.remove_prefix(count);
            return static_cast<int>(count);
        }
        const ssize_t got = readSome(feed->fd, buffer, wanted);
        if (got < 0) feed->failed = true;
        return static_cast<int>(got);
    }
};

// From this size a regular file is parsed as it is read; what is read first holds its
// prolog (the declaration names the encoding) or the file goes the usual way.
constexpr std::size_t kStreamFrom = 256 * 1024;
constexpr std::size_t kHeadBytes = 64 * 1024;

// Whether the decoded text could begin an XML document at all: after a byte-order mark
// and white space, a markup character. Anything else (a picture, a program, random
// bytes) is another kind of file; an empty or blank one is an empty document.
enum class TextStart { Blank, Markup, Other };
TextStart startOf(std::string_view text) {
    size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    if (at == text.size()) return TextStart::Blank;
    return text[at] == '<' ? TextStart::Markup : TextStart::Other;
}

}  // namespace

Document::Document() {
    initLibrary();
    state_ = newDocumentState();
    retainDocument(state_);
}

Document::Document(DocumentState* state) : state_(state) {
    if (state_) retainDocument(state_);
}

Document::Document(const Document& other) : Document(other.state_) {}
Document::Document(Document&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }
Document& Document::operator=(const Document& other) {
    if (other.state_) retainDocument(other.state_);
    if (state_) releaseDocument(state_);
    state_ = other.state_;
    return *this;
}
Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        if (state_) releaseDocument(state_);
        state_ = other.state_;
        other.state_ = nullptr;
    }
    return *this;
}
Document::~Document() {
    if (state_) releaseDocument(state_);
}

Document Document::fromNode(const Node& node) {
    xmlNodePtr n = node.raw();
    if (!n || n->type != XML_DOCUMENT_NODE) return Document(nullptr);
    return Document(coreOf(n)->owner);
}

void Document::requireState() const {
    if (!state_) throw DomError(DomErrorCode::NullNode, "operation on a null document");
}

bool Document::load(const std::string& path) {
    requireState();
    initLibrary();
    std::u16string url = toU16(path);
    if (const std::optional<bool> streamed = parseLargeFile(path, url)) return *streamed;
    std::string bytes;
    const ReadResult read = readWholeFile(path, bytes);
    if (read.code != 0) {
        state_->parseError = simpleError(read.code, read.reason + ": " + path, url);
        makeCurrent(state_, attachCore(state_, xmlNewDoc(BAD_CAST "1.0")));
        return false;
    }
    return *parse(bytes, false, url);
}

bool Document::loadXML(std::u16string_view text) {
    requireState();
    std::string utf8 = toU8(text);
    return *parse(utf8, true, {});
}

bool Document::loadXML(std::string_view utf8) {
    requireState();
    return *parse(utf8, true, {});
}

bool Document::loadHTML(std::string_view utf8) {
    requireState();
    initLibrary();
    state_->warnings.clear();
    state_->cutEntities.clear();
    if (utf8.size() > static_cast<size_t>(INT32_MAX)) {
        state_->parseError = simpleError(XML_ERR_INTERNAL_ERROR, "the document is too large", {});
        return false;
    }
    QuietGenericErrors quiet;
    constexpr int kHtmlOptions = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED;
    htmlDocPtr doc = htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kHtmlOptions);
    if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr) {
        if (doc != nullptr) xmlFreeDoc(doc);
        state_->parseError = simpleError(XML_ERR_DOCUMENT_EMPTY, "the page holds no markup", {});
        return false;
    }
    // The page's tree is held and written as any document's: a node of the HTML
    // document kind would be taken for an element by the handle counts.
    doc->type = XML_DOCUMENT_NODE;
    if (!state_->preserveWhiteSpace) dropWhiteSpaceText(doc);
    makeCurrent(state_, attachCore(state_, doc));
    state_->parseError = ParseError();
    return true;
}

std::optional<bool> Document::parseLargeFile(const std::string& path, const std::u16string& url) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) < kStreamFrom) {
        ::close(fd);
        return std::nullopt;
    }
    std::string head(kHeadBytes, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = readSome(fd, head.data() + got, head.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    head.resize(got);
    std::optional<bool> parsed;
    if (got == kHeadBytes) parsed = parse(head, false, url, fd, static_cast<std::size_t>(info.st_size));
    ::close(fd);
    return parsed;
}

std::optional<bool> Document::parse(std::string_view bytes, bool fromText, const std::u16string& url, int restFd,
                                    std::size_t fileBytes) {
    initLibrary();
    const bool headOnly = restFd >= 0;
    state_->warnings.clear();
    state_->cutEntities.clear();
    SourceFormat format;
    std::string decoded;
    std::string_view text = bytes;
    if (!fromText) {
        DecodedSource src = decodeBytes(bytes);
        if (headOnly && (src.converted || !src.error.empty() || !src.warning.empty())) return std::nullopt;
        if (!src.warning.empty()) state_->warnings.push_back(toU16(src.warning));
        if (!src.error.empty()) {
            state_->parseError = simpleError(XML_ERR_INVALID_CHAR, src.error, url);
            makeCurrent(state_, attachCore(state_, xmlNewDoc(BAD_CAST "1.0")));
            return false;
        }
        format = src.format;
        if (format.encoding == SourceFormat::Encoding::Iconv) {
            const std::string& name = format.iconvName;
            auto startsWith = [&name](std::string_view p) {
                if (name.size() < p.size()) return false;
                for (size_t i = 0; i < p.size(); ++i)
                    if ((name[i] | 0x20) != p[i]) return false;
                return true;
            };
            format.unicodeBytes = startsWith("utf") || startsWith("ucs");
        }
        if (src.converted) {
            decoded = std::move(src.utf8);
            text = decoded;
        }
    }
    if (!fromText) {
        const TextStart start = startOf(text);
        if (headOnly && start != TextStart::Markup) return std::nullopt;
        if (start != TextStart::Markup) {
            state_->parseError = start == TextStart::Blank
                                     ? simpleError(XML_ERR_DOCUMENT_EMPTY, "the document is empty", url)
                                     : simpleError(XML_ERR_DOCUMENT_START, "the file holds no XML markup", url);
            makeCurrent(state_, attachCore(state_, xmlNewDoc(BAD_CAST "1.0")));
            return false;
        }
    }
    if (!scanProlog(text, format) && headOnly) return std::nullopt;
    if (fromText) {
        // Text has no bytes of its own: a later save writes what the declaration names.
        std::string name = iconvNameFor(format.declaredEncoding);
        std::string upper = format.declaredEncoding;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (upper == "UTF-16" || upper == "UTF16") {
            format.encoding = SourceFormat::Encoding::Utf16LE;
        } else if (!name.empty()) {
            format.encoding = SourceFormat::Encoding::Iconv;
            format.iconvName = name;
        }
    }

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw DomError(DomErrorCode::Io, "out of memory for the parser");
    // Some messages (a redeclared built-in entity, for one) go to libxml2's generic
    // handler whatever the parse options say; the parse error record carries what matters.
    QuietGenericErrors quiet;
    std::string urlU8 = toU8(url);
    const std::size_t textBytes = headOnly ? fileBytes : text.size();
    if (textBytes > static_cast<size_t>(INT32_MAX)) {
        xmlFreeParserCtxt(ctxt);
        if (headOnly) return std::nullopt;
        state_->parseError = simpleError(XML_ERR_INTERNAL_ERROR, "the document is too large", url);
        makeCurrent(state_, attachCore(state_, xmlNewDoc(BAD_CAST "1.0")));
        return false;
    }
    EntityMeasure entities;
    entities.allowance = entityAllowanceFor(textBytes);
    xmlDocPtr doc = nullptr;
    TextFeed feed{text, restFd};
    {
        EntityMeasureScope measuring(ctxt, entities);
        ParseArenaScope arena(textBytes);
        // The text is UTF-8 by now and starts with markup, which libxml2 takes for UTF-8
        // itself; naming the encoding would have it copy the whole text through a
        // converter that changes nothing. It is handed over a piece at a time, as from a
        // file, rather than copied whole into a buffer of the parser's own.
        doc = xmlCtxtReadIO(ctxt, &TextFeed::read, nullptr, &feed, urlU8.empty() ? nullptr : urlU8.c_str(), nullptr,
                            kParseOptions);
    }
    // As when the encoding was named: the tree says what its text is.
    if (doc && !doc->encoding) doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    if (!doc || !ctxt->wellFormed || feed.failed) {
        if (headOnly) {
            // Told as the whole file's parse tells it, with the text around the fault.
            if (doc) xmlFreeDoc(doc);
            xmlFreeParserCtxt(ctxt);
            return std::nullopt;
        }
        state_->parseError = errorFrom(xmlCtxtGetLastError(ctxt), text, url);
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        makeCurrent(state_, attachCore(state_, xmlNewDoc(BAD_CAST "1.0")));
        return false;
    }
    xmlFreeParserCtxt(ctxt);
    if (!state_->preserveWhiteSpace) dropWhiteSpaceText(doc);
    DocCore* core = attachCore(state_, doc);
    core->entityAllowanceTotal = core->entityAllowance = entities.allowance;
    for (const std::string& name : entities.cut) {
        state_->cutEntities.insert("&" + name);
        state_->warnings.push_back(toU16("the text of entity &" + name + "; was left out: " + entityLimitText()));
    }
    format.rawDoctypeFor = doc->intSubset;
    core->format = std::move(format);
    makeCurrent(state_, core);
    state_->parseError = ParseError();
    state_->parseError.url = url;
    state_->url = url;
    return true;
}

namespace {

// The file a path leads to through its symbolic links (at most 40, as the system follows
// them); a link to a missing file leads to the path of that file.
std::string finalTargetOf(const std::string& path) {
    std::string current = path;
    for (int step = 0; step < 40; ++step) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (length < 0) return current;
        std::string link(buffer, static_cast<size_t>(length));
        current = link.starts_with('/') ? link : files::FolderPrefixOf(current) + link;
    }
    return current;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced still holds the file.
void syncFolderOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const bool synced = ::fsync(fd) == 0;
    (void)synced;
    ::close(fd);
}

}  // namespace

void Document::save(const std::string& path) const {
    requireState();
    std::string bytes = encodeForFile(serializeDocument(*state_->current, true), state_->current->format);
    // A file that is replaced keeps its permission bits and, where the system lets us,
    // its owner; the temporary file is private until it has them. A new file gets the
    // usual 0666 less the umask.
    // A symbolic link stays: the file it leads to is the one written.
    const std::string target = finalTargetOf(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string temp;
    const int fd = files::CreateTempBeside(target, replacing ? 0600 : 0666, temp);
    if (fd < 0) throw DomError(DomErrorCode::Io, "cannot create a file beside " + target + ": " + std::strerror(errno));
    bool ok = true;
    if (replacing) {
        const bool ownerKept = ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                               ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        (void)ownerKept;  // another user's file becomes ours, as any rewrite would make it
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw DomError(DomErrorCode::Io, "cannot write " + target + ": " + std::strerror(err));
    }
    syncFolderOf(target);
}

const ParseError& Document::parseError() const {
    requireState();
    return state_->parseError;
}

const std::vector<std::u16string>& Document::warnings() const {
    requireState();
    return state_->warnings;
}

bool Document::readFromUnicode() const {
    return !state_ || !state_->current || state_->current->format.unicodeBytes;
}

std::u16string Document::url() const { return state_ ? state_->url : std::u16string(); }
void Document::setUrl(std::u16string_view url) {
    requireState();
    state_->url = url;
}

bool Document::preserveWhiteSpace() const { return state_ && state_->preserveWhiteSpace; }
void Document::setPreserveWhiteSpace(bool on) {
    requireState();
    state_->preserveWhiteSpace = on;
}

SelectionLanguage Document::selectionLanguage() const {
    return state_ ? state_->language : SelectionLanguage::XslPattern;
}
void Document::setSelectionLanguage(SelectionLanguage language) {
    requireState();
    state_->language = language;
}

Node Document::asNode() const {
    requireState();
    return Node(reinterpret_cast<xmlNodePtr>(state_->current->doc));
}

Node Document::documentElement() const {
    requireState();
    return Node(xmlDocGetRootElement(state_->current->doc));
}

Node Document::doctype() const {
    requireState();
    return Node(reinterpret_cast<xmlNodePtr>(state_->current->doc->intSubset));
}

namespace {

Node detachedNode(xmlNodePtr n) {
    if (!n) throw DomError(DomErrorCode::NullNode, "out of memory while creating a node");
    addDetached(n);
    return Node(n);
}

}  // namespace

Node Document::createElement(std::u16string_view tagName) const {
    requireState();
    DocCore* core = state_->current;
    const xmlChar* name = internedElementName(core, tagName);
    return detachedNode(xmlNewDocNodeEatName(core->doc, nullptr, const_cast<xmlChar*>(name), nullptr));
}
Node Document::createElement(std::string_view tagName) const {
    requireState();
    std::string name(tagName);
    requireName(name);
    return detachedNode(xmlNewDocNode(state_->current->doc, nullptr, xc(name), nullptr));
}

Node Document::createAttribute(std::u16string_view name) const { return createAttribute(std::string_view(toU8(name))); }
Node Document::createAttribute(std::string_view name) const {
    requireState();
    std::string n(name);
    requireName(n);
    return detachedNode(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(state_->current->doc, xc(n), nullptr)));
}

Node Document::createTextNode(std::u16string_view data) const { return createTextNode(std::string_view(toU8(data))); }
Node Document::createTextNode(std::string_view data) const {
    requireState();
    return detachedNode(xmlNewDocTextLen(state_->current->doc, reinterpret_cast<const xmlChar*>(data.data()), static_cast<int>(data.size())));
}

Node Document::createComment(std::u16string_view data) const { return createComment(std::string_view(toU8(data))); }
Node Document::createComment(std::string_view data) const {
    requireState();
    return detachedNode(xmlNewDocComment(state_->current->doc, xc(std::string(data))));
}

Node Document::createCDATASection(std::u16string_view data) const { return createCDATASection(std::string_view(toU8(data))); }
Node Document::createCDATASection(std::string_view data) const {
    requireState();
    return detachedNode(xmlNewCDataBlock(state_->current->doc, reinterpret_cast<const xmlChar*>(data.data()), static_cast<int>(data.size())));
}

Node Document::createProcessingInstruction(std::u16string_view target, std::u16string_view data) const {
    return createProcessingInstruction(std::string_view(toU8(target)), std::string_view(toU8(data)));
}
Node Document::createProcessingInstruction(std::string_view target, std::string_view data) const {
    requireState();
    std::string t(target);
    requireName(t);
    // The declaration is not a node here: it is written from the document's format.
    if (t.size() == 3 && (t[0] | 0x20) == 'x' && (t[1] | 0x20) == 'm' && (t[2] | 0x20) == 'l')
        throw DomError(DomErrorCode::InvalidName, "\"xml\" is reserved for the declaration");
    return detachedNode(xmlNewDocPI(state_->current->doc, xc(t), xc(std::string(data))));
}

Node Document::createEntityReference(std::u16string_view name) const { return createEntityReference(std::string_view(toU8(name))); }
Node Document::createEntityReference(std::string_view name) const {
    requireState();
    std::string n(name);
    requireName(n);
    return detachedNode(xmlNewReference(state_->current->doc, xc(n)));
}

namespace detail {

Node cloneDocument(DocCore* core, bool deep) {
    xmlDocPtr copy = xmlCopyDoc(core->doc, deep ? 1 : 0);
    if (!copy) throw DomError(DomErrorCode::NullNode, "out of memory while copying a document");
    for (xmlNodePtr c = copy->children; c; c = c->next) clearCounts(c);
    auto* state = new DocumentState;
    state->preserveWhiteSpace = core->owner->preserveWhiteSpace;
    state->language = core->owner->language;
    DocCore* newCore = attachCore(state, copy);
    newCore->entityAllowanceTotal = newCore->entityAllowance = core->entityAllowanceTotal;
    newCore->format = core->format;
    newCore->format.rawDoctypeFor = copy->intSubset;
    state->current = newCore;
    return Node(reinterpret_cast<xmlNodePtr>(copy));
}

}  // namespace detail

}  // namespace xml
