// A document's body set aside while the edit control holds its lines: kept as compressed
// markup (a fifth of its text or less) instead of nodes. The markup is written a child at
// a time as the control's reading reaches each one, before the control changes or frees
// it, so that opening a document does not wait for its whole body to be written; what
// the reading has not reached is still whole in the body and is written when the markup
// is asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/xml/Node.h"

struct z_stream_s;

class BodyAside {
 public:
  // Starts on body (a `body` element; it stays alive, unattached, through this object).
  explicit BodyAside(xml::Node body);
  ~BodyAside();
  BodyAside(const BodyAside&) = delete;
  BodyAside& operator=(const BodyAside&) = delete;

  // Writes the children of the body up to and including through; nothing when through is
  // not a child of the body or is written already.
  void WriteThrough(const xml::Node& through);
  // The body's whole markup, as xml::exactMarkup gives it; what is not written yet is
  // written first, which ends the writing. Empty when it could not be written (out of
  // memory).
  std::string Markup();
  // Whether the body's markup names `ocrparam` (the page-image window's marks); what is
  // not written yet is written first.
  bool NamesOcrParam();
  // False once a write failed (out of memory): the markup is then of no use.
  bool Ok() const { return ok_; }

 private:
  void WriteRest();
  void Append(const std::string& markup);
  void Deflate(int flush);
  // Compresses what is pending to the end of the stream and frees the compressor.
  void EndStream();

  xml::Node body_;
  xml::Node next_;  // the first child not written yet; null: every child is written
  bool restWritten_ = false;
  std::string pending_;  // markup not compressed yet
  std::vector<std::string> packed_;
  std::unique_ptr<z_stream_s> stream_;  // null once ended
  bool ok_ = true;
  bool namesOcrParam_ = false;
};
