/*
 * Runs a tabbed dialog whose pages are dialogs themselves, and lets a script drive it. Changes by
 * tab, shortcut, start page and script all meet in SetActivePage, which asks the old and the new
 * page before it moves active_, the tab bar and the stack together. pages_, the tabs and active_
 * share one numbering, so adding or removing a page must touch them all. OK and Apply go through
 * ApplyAll, which stops at the first page that refuses. The sheet and its pages point at each
 * other without owning, and each destructor cuts the link from its side.
 */
#include "platform/ui/PropertySheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"
#include "platform/ui/ScriptError.h"
#include "platform/ui/UiConstants.h"

namespace ui {

// ---- page

PropertyPage::PropertyPage(std::u16string_view title) : title_(title) {
  // Embedded in the sheet: a child widget, not a window of its own.
  setWindowFlags(Qt::Widget);
  setAccessibleName(ToQString(title));
}

PropertyPage::~PropertyPage() {
  // sheet_ is null when the page was never added or the sheet went first, so a dead sheet is not
  // called.
  if (sheet_ != nullptr) sheet_->ForgetPage(this);
}

bool PropertyPage::OnInitDialog() {
  // Each run of the page's runner starts the page again; its controls are filled once.
  if (!initialised_) {
    // Set before the call, so a page whose OnInitPage throws still counts as initialised and is
    // not filled a second time.
    initialised_ = true;
    OnInitPage();
  }
  return true;
}

void PropertyPage::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_ == nullptr) return;
  // A scripted run gets the update at once, so that the script's next step already sees Apply
  // enabled or disabled; a shown sheet leaves it to idle time.
  if (sheet_->IsScripted()) {
    sheet_->RunIdleUpdate();
  } else {
    sheet_->ScheduleIdleUpdate();
  }
}

// ---- sheet

PropertySheet::PropertySheet(std::u16string_view caption, QWidget* parent, int startPage, bool japanese)
    : Dialog(parent), startPage_(startPage) {
  SetCaption(caption);
  tabs_ = new QTabBar(this);
  tabs_->setFocusPolicy(Qt::TabFocus);
  tabs_->setDrawBase(false);
  AddCustom(AFX_IDC_TAB_CONTROL, tabs_, u"SysTabControl32");
  // The sheet's own texts: the tab row's name and the Cancel and Apply buttons.
  constexpr UiText kPages = {u"ページ", u"Pages"};
  constexpr UiText kCancel = {u"キャンセル", u"Cancel"};
  constexpr UiText kApply = {u"適用(&A)", u"&Apply"};
  SetAccessibleName(AFX_IDC_TAB_CONTROL, kPages.In(japanese));
  stack_ = new QStackedWidget(this);
  QPushButton* ok = AddButton(IDOK, u"OK", true);
  QPushButton* cancel = AddButton(IDCANCEL, kCancel.In(japanese));
  QPushButton* apply = AddButton(ID_APPLY_NOW, kApply.In(japanese));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(apply);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);
  layout->addLayout(buttons);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { OnTabChosen(index); });
  const auto pageKey = [this](QKeySequence key, bool forward) {
    auto* shortcut = new QShortcut(key, this);
    // The window context makes the keys work wherever the focus is in the sheet, also inside a
    // page's control.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, forward] { ActivateNextPage(forward); });
  };
  pageKey(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
  pageKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), true);
  // Qt usually reports Shift+Tab as Backtab, so the backward key is registered under both names.
  pageKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false);
  pageKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false);
  pageKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), false);

  OnClicked(IDOK, [this] {
    if (ApplyAll()) EndDialog(IDOK);
  });
  OnClicked(ID_APPLY_NOW, [this] { ApplyAll(); });
  OnClicked(IDCANCEL, [this] {
    // Only the active page may veto. Once it agrees, each initialised page hears OnCancel before
    // the sheet ends.
    if (PropertyPage* page = GetActivePage(); page != nullptr && !page->OnQueryCancel()) return;
    for (PropertyPage* page : pages_) {
      if (page->initialised_) page->OnCancel();
    }
    EndDialog(IDCANCEL);
  });
  OnUpdate(ID_APPLY_NOW, [this](CommandUpdate& update) { update.Enable(AnyPageModified()); });
  // The active page's own update handlers run at the sheet's idle time.
  OnUpdate(AFX_IDC_TAB_CONTROL, [this](CommandUpdate&) {
    if (PropertyPage* page = GetActivePage()) page->RunIdleUpdate();
  });
}

PropertySheet::~PropertySheet() {
  // The pages belong to the caller: they leave the sheet's widget tree before it goes.
  for (PropertyPage* page : pages_) {
    // Cleared first, so that a page destroyed later does not call ForgetPage on a sheet that is
    // gone. Without setParent(nullptr), Qt would delete the caller's page together with its parent
    // widget.
    page->sheet_ = nullptr;
    stack_->removeWidget(page);
    page->setParent(nullptr);
  }
}

// Takes a page that is being destroyed out of the list, the stack and the tab bar. Its virtual
// handlers are not asked, since the derived part of the page is already gone.
void PropertySheet::ForgetPage(PropertyPage* page) {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i] != page) continue;
    const int index = static_cast<int>(i);
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
    stack_->removeWidget(page);
    // Removing the current tab makes the tab bar choose another and signal it; blocked, this does
    // not start a page change in the middle of the removal.
    const bool blocked = tabs_->blockSignals(true);
    tabs_->removeTab(index);
    tabs_->blockSignals(blocked);
    // With page 2 active, removing page 0 makes active_ 1. Removing page 2 itself gives -1, which
    // means no active page until SetActivePage succeeds again.
    if (active_ == index) {
      active_ = -1;
    } else if (active_ > index) {
      --active_;
    }
    return;
  }
}

void PropertySheet::AddPage(PropertyPage& page) {
  page.sheet_ = this;
  pages_.push_back(&page);
  stack_->addWidget(&page);
  // The first tab added becomes current and signals it. Blocked, the page stays uninitialised
  // until the sheet starts and activates it.
  const bool blocked = tabs_->blockSignals(true);
  tabs_->addTab(ToQString(page.Title()));
  tabs_->blockSignals(blocked);
}

PropertyPage* PropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

bool PropertySheet::AnyPageModified() const {
  for (const PropertyPage* page : pages_) {
    if (page->modified_) return true;
  }
  return false;
}

// The order matters: the old page may refuse before anything changes, and the new one is started
// before its OnSetActive runs. If OnSetActive refuses, active_ stays as it was, but the new page
// remains initialised and so takes part in OK, Apply and Cancel.
bool PropertySheet::SetActivePage(int index) {
  PropertyPage* next = GetPage(index);
  if (next == nullptr) return false;
  if (index == active_) return true;
  if (PropertyPage* current = GetActivePage(); current != nullptr && !current->OnKillActive()) return false;
  if (!next->initialised_) next->BeginRun(IsScripted());
  if (!next->OnSetActive()) return false;
  active_ = index;
  // setCurrentIndex signals currentChanged right away; the flag keeps OnTabChosen from treating
  // this as a user's click.
  switching_ = true;
  tabs_->setCurrentIndex(index);
  switching_ = false;
  stack_->setCurrentWidget(next);
  if (DialogItem first = next->NextTabStop({})) first.SetFocus();
  next->RunIdleUpdate();
  return true;
}

bool PropertySheet::ActivateNextPage(bool forward) {
  const int count = GetPageCount();
  if (count < 2 || active_ < 0) return false;
  // Adding count - 1 steps back without a negative remainder: with 3 pages, back from 0 gives (0 +
  // 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
  return SetActivePage((active_ + (forward ? 1 : count - 1)) % count);
}

void PropertySheet::OnTabChosen(int index) {
  if (switching_) return;
  // The tab bar moved on its own; it shows the chosen page only once the checks allow.
  switching_ = true;
  tabs_->setCurrentIndex(active_);
  switching_ = false;
  // This runs inside a Qt signal, through which an exception must not pass, so a failing page
  // handler is logged here.
  try {
    SetActivePage(index);
  } catch (const std::exception& error) {
    qCritical("property page change failed: %s", error.what());
  }
}

// Pages apply in order and nothing is rolled back: if page 2 refuses, pages 0 and 1 have already
// taken their values. The modified marks are cleared only after all have accepted, so Apply stays
// enabled after a refusal.
bool PropertySheet::ApplyAll() {
  if (PropertyPage* page = GetActivePage(); page != nullptr && !page->OnKillActive()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    PropertyPage* page = pages_[static_cast<std::size_t>(i)];
    if (!page->initialised_) continue;
    if (!page->OnApply()) {
      if (i != active_) {
        // The refusing page is shown as it is: its values were just judged.
        active_ = -1;
        SetActivePage(i);
      }
      return false;
    }
  }
  for (PropertyPage* page : pages_) page->modified_ = false;
  return true;
}

int PropertySheet::DoModal(std::u16string_view face, int pointSize) {
  fontFace_ = std::u16string(face);
  // Keeps the low 16 bits; a result of 0 leaves the default font in place, as an empty face does.
  fontPoints_ = pointSize & 0xFFFF;
  return DoModal();
}

bool PropertySheet::OnInitDialog() {
  if (!fontFace_.empty() && fontPoints_ != 0) {
    QFont font(ToQString(fontFace_));
    font.setPointSize(fontPoints_);
    setFont(font);  // the pages inherit it
  }
  // A sheet may run again: a leftover index equal to the start page would make SetActivePage
  // return early, without OnSetActive or placing the focus.
  active_ = -1;
  // A start page that is outside the sheet or refuses gives way to page 0. If that fails too, true
  // leaves the focus to the dialog.
  if (!SetActivePage(startPage_) && !SetActivePage(0)) return true;
  return false;  // the page placed the focus
}

std::vector<DialogItem> PropertySheet::UnnamedItemsOfAllPages() const {
  std::vector<DialogItem> unnamed = UnnamedItems();
  for (const PropertyPage* page : pages_) {
    for (const DialogItem& item : page->UnnamedItems()) unnamed.push_back(item);
  }
  return unnamed;
}

// ---- scripted runs

namespace {

PropertySheet& SheetOf(DialogRunner& runner) {
  auto* sheet = dynamic_cast<PropertySheet*>(&runner.dialog());
  if (sheet == nullptr) throw ScriptError("the dialog is no property sheet");
  return *sheet;
}

}  // namespace

PropertySheetRunner::PropertySheetRunner(DialogRunner& sheetRunner)
    : sheetRunner_(sheetRunner), sheet_(SheetOf(sheetRunner)) {}

PropertySheetRunner& PropertySheetRunner::SelectPage(int index) {
  if (sheet_.HasEnded()) throw ScriptError("cannot choose a page: the sheet has ended");
  if (sheet_.GetPage(index) == nullptr) throw ScriptError("the sheet has no page " + std::to_string(index));
  // A page's refusal is no script error: the result is dropped and the script sees it by the page
  // that is still active.
  sheet_.SetActivePage(index);
  sheet_.RunIdleUpdate();
  return *this;
}

PropertySheetRunner& PropertySheetRunner::NextPage(bool forward) {
  if (sheet_.HasEnded()) throw ScriptError("cannot change pages: the sheet has ended");
  sheet_.ActivateNextPage(forward);
  sheet_.RunIdleUpdate();
  return *this;
}

DialogRunner& PropertySheetRunner::Page() {
  PropertyPage* page = sheet_.GetActivePage();
  if (page == nullptr || sheet_.HasEnded()) throw ScriptError("the sheet shows no page");
  // The runner is kept while the same page stays active. After a change the next call replaces it,
  // which ends any reference returned earlier; coming back to a page makes a new runner too.
  if (page != pageOfRunner_) {
    page_ = std::make_unique<DialogRunner>(*page);
    pageOfRunner_ = page;
  }
  return *page_;
}

PropertySheetRunner& PropertySheetRunner::Ok() {
  sheetRunner_.Click(IDOK);
  return *this;
}

PropertySheetRunner& PropertySheetRunner::Apply() {
  sheetRunner_.Click(ID_APPLY_NOW);
  return *this;
}

PropertySheetRunner& PropertySheetRunner::Cancel() {
  sheetRunner_.Click(IDCANCEL);
  return *this;
}

}  // namespace ui
