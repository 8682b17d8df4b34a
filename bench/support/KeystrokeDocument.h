// The document of the keystroke benchmarks, held in an edit control and laid out once:
// paragraphs alternating English and Japanese text, every third with the quadratic
// formula. One control per size, made when a benchmark first asks for it and kept for
// the others of the run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace benchsupport {

inline std::string GenerateKeystrokeDocument(int lines) {
  std::string body;
  for (int i = 0; i < lines; ++i) {
    body += "<p>";
    body += i % 2 == 0 ? "The quadratic formula 解の公式 gives both roots; " : "次の式を English と混ぜて読みます。";
    if (i % 3 == 0) {
      body += "<mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit entity=\"1\">frac</munit>"
              "<mlink type=\"upper\"><munit>-</munit><munit>b</munit><munit entity=\"1\">pm</munit>"
              "<munit entity=\"1\">sqrt</munit></mlink><mlink type=\"under\"><munit>2</munit><munit>a</munit></mlink>"
              "</mblock>";
    }
    body += " end of paragraph 段落の終わり。</p>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>b</title></head>"
         "<body fontsize=\"12pt\">\n" + body + "</body></OrvaneDocument>\n";
}

// A control holding a generated document, laid out once at the text width.
class KeystrokeDocument {
 public:
  explicit KeystrokeDocument(int lines) : lines_(lines) {
    if (!RegisterEditControlClass()) return;
    window_ = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
    control_ = window_ != nullptr ? GetEditControl(window_) : nullptr;
    xml::Document doc;
    if (control_ == nullptr || !doc.loadXML(std::string_view(GenerateKeystrokeDocument(lines)))) return;
    const xml::Node node = doc.asNode();
    if (SendMessageW(window_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) != 1) return;
    control_->Reformat(0, 0);
    ok_ = control_->lines.GetCount() == lines;
  }
  ~KeystrokeDocument() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  KeystrokeDocument(const KeystrokeDocument&) = delete;
  KeystrokeDocument& operator=(const KeystrokeDocument&) = delete;

  bool ok() const { return ok_; }
  int lines() const { return lines_; }
  HWND window() const { return window_; }
  CEditCtrl& control() { return *control_; }
  // Puts the caret (no selection) on the node at a line's flat position.
  void PlaceCaret(int line, int flat) {
    CCharNode* at = control_->GetNodeAt(line, flat);
    control_->SetSelection(at, at, 0, 0);
  }

  // The document of a size, made on first use.
  static KeystrokeDocument& Of(int lines) {
    static std::map<int, std::unique_ptr<KeystrokeDocument>> documents;
    std::unique_ptr<KeystrokeDocument>& document = documents[lines];
    if (!document) document = std::make_unique<KeystrokeDocument>(lines);
    return *document;
  }

 private:
  int lines_;
  HWND window_ = nullptr;
  CEditCtrl* control_ = nullptr;
  bool ok_ = false;
};

}  // namespace benchsupport
