#include "editctl/window/PageJump.h"

#include <algorithm>

#include "editctl/dialogs/PageJumpDialog.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "speech/SpeechOutput.h"

namespace {

// Why there is no page to go to: the plain display has no pages, or the document one.
constexpr UiText kNoPagesInPlainDisplay = {u"ページ表示でないため、ページを選べません",
                                           u"no pages to choose outside the page view"};
constexpr UiText kOnlyOnePage = {u"1ページだけの文書です", u"the document has only one page"};

// Speech under way is stopped and the echo kept quiet while the caret jumps; the echo
// comes back as it was.
class QuietJump {
 public:
  explicit QuietJump(CEditCtrl& c) : c_(c), was_(c.speechEcho) {
    if (was_ && IsSpeechStarted()) {
      OrvaneVXR_Reset();
      OrvaneVXR_Stop();
    }
    c_.speechEcho = false;
  }
  ~QuietJump() { c_.speechEcho = was_; }
  QuietJump(const QuietJump&) = delete;
  QuietJump& operator=(const QuietJump&) = delete;

 private:
  CEditCtrl& c_;
  bool was_;
};

}  // namespace

std::vector<int> PagesOfLines(const CLineBlocks& lines) {
  std::vector<int> pages;
  for (int i = 0; i < lines.GetCount(); ++i) {
    if (const CLineBlock* line = lines.GetItem(i)) pages.push_back(line->GetLayoutPage());
  }
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

LRESULT JumpToPage(CEditCtrl& c) {
  const std::vector<int> pages = PagesOfLines(c.lines);
  if (pages.size() < 2) {
    const bool plain = (c.styleFlags & QLS_NOPAGEFRAME) != 0;
    SayEcho(c, std::u16string((plain ? kNoPagesInPlainDisplay : kOnlyOnePage).In(IsJapaneseThreadLocale())));
    return FALSE;
  }
  const auto* caretLine =
      c.caretNode != nullptr ? static_cast<const CLineBlock*>(c.caretNode->GetLineBlock()) : nullptr;
  int current = -1;
  if (caretLine != nullptr) {
    const auto at = std::find(pages.begin(), pages.end(), caretLine->GetLayoutPage());
    if (at != pages.end()) current = static_cast<int>(at - pages.begin());
  }
  const int chosen = AskPageJump(c.hwnd, static_cast<int>(pages.size()), current);
  if (chosen < 0 || chosen >= static_cast<int>(pages.size()) || chosen == current) return FALSE;
  CCharNode* target = nullptr;
  for (int i = 0; i < c.lines.GetCount() && target == nullptr; ++i) {
    const CLineBlock* line = c.lines.GetItem(i);
    if (line != nullptr && line->GetLayoutPage() == pages[static_cast<std::size_t>(chosen)]) target = line->GetFirst();
  }
  if (target == nullptr) return FALSE;
  {
    QuietJump quiet(c);
    c.caretNode = c.anchorNode = target;
    c.SetSelection(target, target, 0, 1);
  }
  c.PostMessage(WM_KEYDOWN, VK_HOME, 0);
  return TRUE;
}
