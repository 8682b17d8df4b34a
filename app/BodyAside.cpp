#include "app/BodyAside.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/text/Encoding.h"
#include "platform/xml/DomError.h"
#include "platform/xml/Fragment.h"

namespace {

// Markup gathered before it is compressed: long runs for zlib, yet little held beside
// the document's nodes for as long as it stays open.
constexpr std::size_t kPendingBytes = 64 * 1024;
constexpr std::size_t kPackedBlockBytes = 64 * 1024;
constexpr std::string_view kOcrParam = "ocrparam";

}  // namespace

BodyAside::BodyAside(xml::Node body) : body_(std::move(body)), stream_(std::make_unique<z_stream_s>()) {
  // The fastest level: a document is set aside on every open.
  if (deflateInit(stream_.get(), 1) != Z_OK) {
    stream_.reset();
    ok_ = false;
    return;
  }
  try {
    const std::string start = xml::exactStartTag(body_);
    if (start.empty()) {
      // A tag the plain writer does not write (namespaces): the body goes whole now.
      Append(xml::exactMarkup(body_));
      restWritten_ = true;
      return;
    }
    Append(start);
    next_ = body_.firstChild();
  } catch (const xml::DomError&) {
    ok_ = false;
  } catch (const std::bad_alloc&) {
    ok_ = false;
  }
}

BodyAside::~BodyAside() {
  if (stream_) deflateEnd(stream_.get());
}

void BodyAside::WriteThrough(const xml::Node& through) {
  if (!ok_ || restWritten_ || next_.isNull() || through.isNull() || through.parentNode() != body_) return;
  try {
    // The children before through are those the reading passes over (the text between
    // paragraphs, elements that are no line): a few. One written already is not among them.
    xml::Node end = next_;
    while (!end.isNull() && end != through) end = end.nextSibling();
    if (end.isNull()) return;
    while (next_ != through) {
      Append(xml::exactMarkup(next_));
      next_ = next_.nextSibling();
    }
    Append(xml::exactMarkup(through));
    next_ = through.nextSibling();
    // The last element read (what may follow is text the reading passes over): the
    // markup is whole, and the compressor's state (a few hundred kilobytes) is not kept
    // for as long as the document stays open.
    xml::Node rest = next_;
    while (!rest.isNull() && rest.nodeType() != xml::NodeType::Element) rest = rest.nextSibling();
    if (rest.isNull()) {
      WriteRest();
      EndStream();
    }
  } catch (const xml::DomError&) {
    ok_ = false;
  } catch (const std::bad_alloc&) {
    ok_ = false;
  }
}

void BodyAside::WriteRest() {
  if (!ok_ || restWritten_) return;
  try {
    for (; !next_.isNull(); next_ = next_.nextSibling()) Append(xml::exactMarkup(next_));
    Append("</" + text::Utf16ToUtf8(body_.nodeName()) + ">");
  } catch (const xml::DomError&) {
    ok_ = false;
  } catch (const std::bad_alloc&) {
    ok_ = false;
  }
  restWritten_ = true;
}

void BodyAside::Append(const std::string& markup) {
  if (markup.find(kOcrParam) != std::string::npos) namesOcrParam_ = true;
  pending_ += markup;
  if (pending_.size() >= kPendingBytes) Deflate(Z_NO_FLUSH);
}

void BodyAside::Deflate(int flush) {
  if (!stream_) {
    ok_ = false;
    return;
  }
  stream_->next_in = reinterpret_cast<Bytef*>(pending_.data());
  stream_->avail_in = static_cast<uInt>(pending_.size());
  int result = Z_OK;
  do {
    // Into blocks of one size: the packed markup takes what it needs and no spare room.
    if (packed_.empty() || packed_.back().size() == kPackedBlockBytes) {
      packed_.emplace_back();
      packed_.back().reserve(kPackedBlockBytes);
    }
    std::string& block = packed_.back();
    const std::size_t used = block.size();
    block.resize(kPackedBlockBytes);
    stream_->next_out = reinterpret_cast<Bytef*>(block.data() + used);
    stream_->avail_out = static_cast<uInt>(kPackedBlockBytes - used);
    result = deflate(stream_.get(), flush);
    block.resize(kPackedBlockBytes - stream_->avail_out);
  } while ((result == Z_OK || result == Z_BUF_ERROR) &&
           (stream_->avail_in > 0 || stream_->avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END)));
  if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ok_ = false;
  pending_.clear();
}

void BodyAside::EndStream() {
  if (!stream_) return;
  if (ok_) Deflate(Z_FINISH);
  deflateEnd(stream_.get());
  stream_.reset();
  std::string().swap(pending_);
  if (!packed_.empty()) packed_.back().shrink_to_fit();
}

bool BodyAside::NamesOcrParam() {
  WriteRest();
  return namesOcrParam_;
}

std::string BodyAside::Markup() {
  WriteRest();
  if (!ok_) return std::string();
  std::string markup;
  try {
    EndStream();
    if (!ok_) return std::string();
    z_stream in{};
    if (inflateInit(&in) != Z_OK) return std::string();
    int result = Z_OK;
    for (std::string& block : packed_) {
      in.next_in = reinterpret_cast<Bytef*>(block.data());
      in.avail_in = static_cast<uInt>(block.size());
      // (Output zlib still holds when the room ran out comes with the next call.)
      while (result == Z_OK && (in.avail_in > 0 || in.avail_out == 0)) {
        const std::size_t used = markup.size();
        markup.resize(used + std::max<std::size_t>(used, 4 * kPackedBlockBytes));
        in.next_out = reinterpret_cast<Bytef*>(markup.data() + used);
        in.avail_out = static_cast<uInt>(markup.size() - used);
        result = inflate(&in, Z_NO_FLUSH);
        markup.resize(markup.size() - in.avail_out);
      }
    }
    inflateEnd(&in);
    if (result != Z_STREAM_END) return std::string();
  } catch (const std::bad_alloc&) {
    return std::string();
  }
  return markup;
}
