/*
 * Dresses a dialog in texts from the resource XML for the length of one run and turns accelerator
 * keys into commands. OnInitDialog looks up the caption and the controls by their current texts,
 * replaces them, and then hands out the tooltips gathered in tips_ on the way. Replacements, apart
 * from edit contents, first push their undo onto restore_, and done replays that list backwards.
 * The next run depends on this, because the template's texts are its lookup keys.
 */
#include "platform/ui/DialogRs.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <exception>

#include "platform/text/CharClass.h"
#include "platform/ui/QtText.h"
#include "platform/xml/XslPattern.h"

namespace {

using text::EqualsIgnoreAsciiCase;

// The control's text as a lookup key: no "&", no CR, and each LF written as `lineFeed`.
std::u16string ItemKey(std::u16string_view text, std::u16string_view lineFeed) {
  // With `lineFeed` given as backslash and n, "&Find", CR, LF, "Next" becomes Find\nNext, where
  // the backslash and the n are two ordinary characters.
  std::u16string key;
  for (char16_t c : text) {
    if (c == u'&' || c == u'\r') continue;
    if (c == u'\n')
      key += lineFeed;
    else
      key.push_back(c);
  }
  return key;
}

// The key is a control's own text and may contain quotes, so it goes through quoteLiteral rather
// than straight into the pattern.
xml::Node FindItem(const xml::Node& dialogElement, std::u16string_view key) {
  return dialogElement.selectSingleNode("./item[@id=" + xml::quoteLiteral(key) + "]");
}

// The non-empty pieces of text between any of the separators.
std::vector<std::u16string> SplitTitles(std::u16string_view text, std::u16string_view separators) {
  // Neighbouring separators leave no empty piece: "A,,B" gives A and B, so an empty entry cannot
  // be used to skip a tab or column.
  std::vector<std::u16string> pieces;
  std::u16string piece;
  for (char16_t c : text) {
    if (separators.find(c) != std::u16string_view::npos) {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      // A moved-from string has no specified content, so it is emptied before it collects the next
      // piece.
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// The search resumes behind the inserted text, so a replacement is not itself replaced. `from`
// must not be empty: an empty string matches at every position and the loop would not end.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::u16string TrimTip(std::u16string_view text) {
  constexpr std::u16string_view kBlanks = u"\r\n \u3000\t";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::u16string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return std::u16string(text.substr(first, last - first + 1));
}

// The first non-empty tip of an item: its `tips` attribute, its comment, its <tips> text.
std::u16string ItemTip(const xml::Node& item) {
  std::u16string tip = item.getAttribute(std::string_view("tips"));
  if (tip.empty()) {
    if (const xml::Node comment = item.selectSingleNode("./tips/comment()|./comment()")) tip = comment.nodeValue();
  }
  if (tip.empty()) {
    if (const xml::Node text = item.selectSingleNode("./tips/text()")) tip = text.nodeValue();
  }
  return tip;
}

}  // namespace

// Keeps a reference to `resources`, which must outlive the dialog because each run reads its
// element from them again.
CDialogRs::CDialogRs(int templateId, QWidget* parent, const ui::ModuleResources& resources)
    : ui::Dialog(parent), templateId_(templateId), resources_(resources),
      accelerators_(resources.LoadAccelerators(templateId)) {
  SetDisableButtonsWithoutHandler(true);
}

CDialogRs::~CDialogRs() {
  // qApp is null once the application object is gone, and then there is no filter left to remove.
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool CDialogRs::OnInitDialog() {
  // The base goes first because the controls must hold their initial texts before these can serve
  // as keys.
  const bool result = ui::Dialog::OnInitDialog();
  // A second call in the same run would look up texts that are already replaced, so it stops here
  // until done clears the flag.
  if (textsApplied_) return true;
  textsApplied_ = true;
  ApplyResourceTexts(&tips_);
  AttachTips();
  // The filter sits on the application, not on the dialog, so that it sees a key before the
  // focused control does.
  if (!accelerators_.empty() && qApp != nullptr) qApp->installEventFilter(this);
  return result;
}

void CDialogRs::done(int result) {
  ui::Dialog::done(result);
  if (qApp != nullptr) qApp->removeEventFilter(this);
  RestoreTemplateTexts();
  textsApplied_ = false;
}

bool CDialogRs::ApplyResourceTexts(std::vector<tagDLGITEMTIP>* tips) {
  xml::Node element;
  try {
    element = resources_.DialogElement(Caption());
    if (!element) return false;
    const std::u16string caption = element.getAttribute(std::string_view("caption"));
    if (!caption.empty()) {
      // The init-capture reads the old caption while the undo is being pushed, before the next
      // line changes it.
      restore_.push_back([this, old = Caption()] { SetCaption(old); });
      SetCaption(ui::ReplaceResourceEscapes(caption));
    }
  } catch (const std::exception&) {
    return false;
  }
  for (const ui::DialogItem& item : Items()) {
    try {
      ApplyItemTexts(item, element, tips);
    } catch (const std::exception&) {
      // A control whose texts cannot be applied keeps its own; the others follow.
    }
  }
  return true;
}

void CDialogRs::ApplyItemTexts(const ui::DialogItem& item, const xml::Node& dialogElement,
                               std::vector<tagDLGITEMTIP>* tips) {
  // Read once, before any change: it is both the lookup key and the text the undo puts back.
  const std::u16string text = item.Text();
  xml::Node found = FindItem(dialogElement, ItemKey(text, u"\\n"));
  if (!found && text.find(u'\n') != std::u16string::npos) {
    // For a text of A, LF, B the keys tried are A\nB, then A\\nB, then "A B"; the first item found
    // wins.
    found = FindItem(dialogElement, ItemKey(text, u"\\\\n"));
    if (!found) found = FindItem(dialogElement, ItemKey(text, u" "));
  }
  if (!found) return;

  // An item without a text node leaves the control's text alone but can still supply a tip below.
  if (const xml::Node textNode = found.selectSingleNode("text()")) {
    const std::u16string value = textNode.nodeValue();
    const std::u16string className = item.ClassName();
    QWidget* widget = item.Widget();
    if (EqualsIgnoreAsciiCase(className, u"SysTabControl32")) {
      const auto titles = SplitTitles(ReplaceAll(value, u"\\t", u"\t"), u",;\t");
      QTabBar* bar = qobject_cast<QTabBar*>(widget);
      if (auto* tabs = qobject_cast<QTabWidget*>(widget)) bar = tabs->tabBar();
      // Surplus titles are ignored, and tabs beyond the last title keep their own text.
      for (int i = 0; bar != nullptr && i < bar->count() && i < static_cast<int>(titles.size()); ++i) {
        // The QPointer lets the undo do nothing if the tab bar has been destroyed by the time it
        // runs.
        restore_.push_back([bar = QPointer<QTabBar>(bar), i, old = bar->tabText(i)] {
          if (bar) bar->setTabText(i, old);
        });
        bar->setTabText(i, ui::ToQString(titles[static_cast<std::size_t>(i)]));
      }
    } else if (EqualsIgnoreAsciiCase(className, u"SysListView32")) {
      const auto titles = SplitTitles(value, u",");
      auto* view = qobject_cast<QAbstractItemView*>(widget);
      QAbstractItemModel* model = view != nullptr ? view->model() : nullptr;
      for (int i = 0; model != nullptr && i < model->columnCount() && i < static_cast<int>(titles.size()); ++i) {
        restore_.push_back([model = QPointer<QAbstractItemModel>(model), i,
                            old = model->headerData(i, Qt::Horizontal)] {
          if (model) model->setHeaderData(i, Qt::Horizontal, old);
        });
        model->setHeaderData(i, Qt::Horizontal, ui::ToQString(titles[static_cast<std::size_t>(i)]));
      }
    } else {
      // An edit's text is the dialog's data, which callers read after the run: only
      // labels and titles return to the template's texts.
      if (item.Kind() != ui::ControlKind::Edit) restore_.push_back([item, text] { item.SetText(text); });
      item.SetText(ui::ReplaceResourceEscapes(value));
    }
  }

  if (tips == nullptr) return;
  std::u16string tip = TrimTip(ItemTip(found));
  if (tip.empty()) return;
  // Written-out \n becomes LF first, so a CR standing before one forms CR LF and is folded by the
  // outer call. The trim has already happened, so a written-out \n at either end survives as a
  // line feed.
  tip = ReplaceAll(ReplaceAll(std::move(tip), u"\\n", u"\n"), u"\r\n", u"\n");
  tips->push_back({item, item.Id(), std::move(tip)});
}

void CDialogRs::AttachTips() {
  const auto setTip = [this](const ui::DialogItem& item, const std::u16string& text) {
    // The old tip is read at each call, so a control given two tips gets two undos, the later one
    // holding the first tip.
    restore_.push_back([item, old = item.ToolTip()] { item.SetToolTip(old); });
    item.SetToolTip(text);
  };
  const std::vector<ui::DialogItem> items = Items();
  for (tagDLGITEMTIP& tip : tips_) {
    ui::DialogItem target = tip.item;
    if (target.ClassName() == u"Static") {
      // The tip moves on only if the next tab stop exists and is not itself a label; otherwise it
      // stays where it is.
      const ui::DialogItem next = NextTabStop(target);
      if (next && next.ClassName() != u"Static") target = next;
    }
    setTip(target, tip.text);
    if (!EqualsIgnoreAsciiCase(target.ClassName(), u"STATIC")) continue;
    // A tip that stays on a label also serves the combo or list box right after it.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (!(items[i] == target)) continue;
      const ui::DialogItem follower = items[i + 1];
      if (EqualsIgnoreAsciiCase(follower.ClassName(), u"COMBOBOX") || EqualsIgnoreAsciiCase(follower.ClassName(), u"LISTBOX")) {
        // Only the id follows the tip to the list; tip.item still names the label it was read for.
        tip.id = follower.Id();
        setTip(follower, tip.text);
      }
      break;
    }
  }
}

void CDialogRs::RestoreTemplateTexts() {
  tips_.clear();
  // Newest first, so that the oldest value is written last. If a control without a tip was given A
  // and then B, the undos set A and then the empty tip; in the other order A would remain.
  for (auto undo = restore_.rbegin(); undo != restore_.rend(); ++undo) (*undo)();
  restore_.clear();
}

bool CDialogRs::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return ui::Dialog::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // An application-wide filter sees keys for every window. isAncestorOf accepts only widgets in
  // the same window, so keys typed in a nested dialog do not trigger this one's commands.
  if (widget == nullptr || !(widget == this || isAncestorOf(widget))) return ui::Dialog::eventFilter(watched, event);
  const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
  for (const ui::Accelerator& accelerator : accelerators_) {
    if (accelerator.key != key) continue;
    // Exceptions must not travel through Qt's event delivery, so a failing command is logged and
    // its key still counts as used.
    try {
      SendCommand(accelerator.command, BN_CLICKED);
    } catch (const std::exception& error) {
      qCritical("dialog accelerator command %d failed: %s", accelerator.command, error.what());
    }
    return true;
  }
  return ui::Dialog::eventFilter(watched, event);
}
