/*
 * Edits how the document is written out as LaTeX and what happens after that. The page-frame mode
 * and the newline choice come from the document, the other values from the profile. OnInitPage
 * shows them, and OnApply reads the controls, stores the settings and hands the page-frame mode to
 * the document. The view is touched only when that mode differs from the one last applied. OnApply
 * relies on the general page having been applied before it, since that page can change the
 * document's mode.
 */
#include "app/OptionPageLaTeXOut.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "app/OrvaneEd2Doc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"

using namespace option_latexout;

namespace {

namespace s = app::settings;

// The order is that of the rows in kTexts, which are looked up by position.
enum class Text {
  Title,
  Wysiwyg,
  NewlineGroup,
  SingleNewline,
  DoubleNewline,
  OverwritePrompt,
  AutoCompile,
  ShowConsole,
  ShowDviViewer,
  RubySupport
};
constexpr UiText kTexts[] = {
    {u"LaTeX出力", u"LaTeX Output"},
    {u"改行->２重改行、ページレイアウトに従った空白制御を自動出力",
     u"Write line breaks as blank lines and add the spacing of the page layout"},
    {u"改行の出力", u"Line breaks"},
    {u"１改行", u"Single line break"},
    {u"２重改行", u"Double line break"},
    {u"LaTeXソースの上書きを確認する", u"Ask before overwriting the LaTeX source"},
    {u"LaTeX出力後にコンパイルを実行する", u"Compile after writing the LaTeX source"},
    {u"コンパイル時にコンソールを表示する", u"Show the console while compiling"},
    {u"コンパイル後に、DVIビューアで表示する", u"Open the result in the DVI viewer after compiling"},
    {u"ルビをサポートする", u"Support ruby"},
};

std::u16string_view Words(Text which) { return UiTextOf(kTexts, which).Current(); }

int Checked(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }

}  // namespace

COptionPageLaTeXOut::COptionPageLaTeXOut(app::OptionSheetHost& host)
    : ui::PropertyPage(Words(Text::Title)), host_(host) {
  // Without a document both values keep their initial false: no page frame, and single line
  // breaks.
  if (host_.document != nullptr) {
    wysiwyg_ = appliedWysiwyg_ = host_.document->Wysiwyg();
    doubleNewline_ = host_.document->UseDoubleNewline();
  }
  // Reads a number as a switch: anything but 0 is on, and the setting brings its own default.
  const auto setting = [this](const app::IntSetting& value) {
    return host_.settings->GetProfileInt(value.section, value.name, value.defaultValue) != 0;
  };
  overwritePrompt_ = setting(s::kOverWritePrompt);
  autoCompile_ = setting(s::kAutoCompile);
  showConsole_ = setting(s::kShowLateXConsole);
  showDviViewer_ = setting(s::kShowDVIViewer);
  ruby_ = setting(s::kTexRubySupport);

  QGroupBox* newline = AddGroupBox(ui::IDC_STATIC, Words(Text::NewlineGroup));
  auto* newlineRow = new QHBoxLayout(newline);
  newlineRow->addWidget(AddRadioButton(kSingleNewline, Words(Text::SingleNewline), true));
  newlineRow->addWidget(AddRadioButton(kDoubleNewline, Words(Text::DoubleNewline)));
  // The group is hidden but its radios still exist, so OnInitPage can set them and OnApply can
  // read them like any other control.
  newline->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AddCheckBox(kWysiwyg, Words(Text::Wysiwyg)));
  layout->addWidget(newline);
  layout->addWidget(AddCheckBox(kOverwritePrompt, Words(Text::OverwritePrompt)));
  layout->addWidget(AddCheckBox(kAutoCompile, Words(Text::AutoCompile)));
  QCheckBox* viewer = AddCheckBox(kShowDviViewer, Words(Text::ShowDviViewer));
  auto* viewerRow = new QHBoxLayout;
  viewerRow->addSpacing(20);  // under the compile check it depends on
  viewerRow->addWidget(viewer);
  layout->addLayout(viewerRow);
  layout->addWidget(AddCheckBox(kShowConsole, Words(Text::ShowConsole)));
  layout->addWidget(AddCheckBox(kRubySupport, Words(Text::RubySupport)));
  layout->addStretch(1);

  for (int id :
       {kWysiwyg, kSingleNewline, kDoubleNewline, kOverwritePrompt, kShowDviViewer, kShowConsole, kRubySupport}) {
    OnClicked(id, [this] { SetModified(); });
  }
  // Kept out of the loop above because this check also decides whether the viewer check can be
  // used. Only the enabled state follows it; the viewer's own check stays, so the choice is still
  // there when compiling is switched on again.
  OnClicked(kAutoCompile, [this] {
    Item(kShowDviViewer).Enable(Item(kAutoCompile).Check() == BST_CHECKED);
    SetModified();
  });
}

void COptionPageLaTeXOut::OnInitPage() {
  Item(kWysiwyg).SetCheck(Checked(wysiwyg_));
  Item(doubleNewline_ ? kDoubleNewline : kSingleNewline).SetCheck(BST_CHECKED);
  Item(kOverwritePrompt).SetCheck(Checked(overwritePrompt_));
  Item(kAutoCompile).SetCheck(Checked(autoCompile_));
  Item(kShowConsole).SetCheck(Checked(showConsole_));
  Item(kShowDviViewer).SetCheck(Checked(showDviViewer_));
  Item(kRubySupport).SetCheck(Checked(ruby_));
  // Applies the click handler's rule to the state the page opens with.
  Item(kShowDviViewer).Enable(autoCompile_);
  Item(kSingleNewline).Show(false);
  Item(kDoubleNewline).Show(false);
}

bool COptionPageLaTeXOut::OnApply() {
  // The general page, applied first, may have turned the page frame off; an unchanged
  // check follows the document rather than turning the frame back on.
  if (host_.document != nullptr && Item(kWysiwyg).Check() == Checked(appliedWysiwyg_) &&
      host_.document->Wysiwyg() != appliedWysiwyg_) {
    // Say the page opened with the frame on and the general page has just hidden it. The check and
    // the applied value are both on while the document says off, so both are set to off here. The
    // comparison further down then finds no change, and the view is left alone. A check the user
    // did change does not come here and wins over the document.
    appliedWysiwyg_ = host_.document->Wysiwyg();
    Item(kWysiwyg).SetCheck(Checked(appliedWysiwyg_));
  }
  // Must be read after the correction above, or the outdated check would be handed back to the
  // document.
  wysiwyg_ = Item(kWysiwyg).Check() == BST_CHECKED;
  doubleNewline_ = Item(kDoubleNewline).Check() == BST_CHECKED;
  overwritePrompt_ = Item(kOverwritePrompt).Check() == BST_CHECKED;
  autoCompile_ = Item(kAutoCompile).Check() == BST_CHECKED;
  showConsole_ = Item(kShowConsole).Check() == BST_CHECKED;
  showDviViewer_ = Item(kShowDviViewer).Check() == BST_CHECKED;
  ruby_ = Item(kRubySupport).Check() == BST_CHECKED;

  profile::AppProfile& profile = *host_.settings;
  const auto store = [&profile](const app::IntSetting& value, int number) {
    profile.WriteProfileInt(value.section, value.name, number);
  };
  store(s::kOverWritePrompt, overwritePrompt_ ? 1 : 0);
  store(s::kAutoCompile, autoCompile_ ? 1 : 0);
  // Stored even while the check is disabled, so switching compiling off does not lose the viewer
  // choice.
  store(s::kShowDVIViewer, showDviViewer_ ? 1 : 0);
  store(s::kTexRubySupport, ruby_ ? 1 : 0);
  store(s::kShowLateXConsole, showConsole_ ? 1 : 0);
  // The double-newline choice is hidden, so the document keeps its own.
  if (host_.document != nullptr) host_.document->SetWysiwyg(wysiwyg_);
  // Written without a document too, so the choice is still kept in the profile.
  store(s::kWYSIWYG, wysiwyg_ ? 1 : 0);
  if (wysiwyg_ != appliedWysiwyg_) {
    // Recorded at once, so a second Apply without a new change skips this block.
    appliedWysiwyg_ = wysiwyg_;
    if (wysiwyg_) {
      store(s::kWYSIWYG, 1);
      // The page layout setting follows the mode and has to be stored before the view is made
      // again, because a new view takes its settings from the profile.
      store(s::kPageLayout, 1);
      if (host_.recreateView) host_.recreateView();
    } else {
      store(s::kPageLayout, 0);
      // Switching the frame off needs no new view; the existing control, if there is one, is only
      // told to drop it.
      if (HWND control = host_.Control()) SendMessageW(control, QLM_SETPAGEFRAME, FALSE, 0);
    }
  }
  return true;
}
