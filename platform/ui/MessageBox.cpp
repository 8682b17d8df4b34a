#include "platform/ui/MessageBox.h"

#include <QString>
#include <array>

#include "platform/ui/QtMessageBoxPresenter.h"
#include "platform/win/UiText.h"

namespace ui {

namespace {

// Button lists by the low four bits of the type; types past the table have none.
constexpr std::array<std::array<int, 3>, 7> kButtonLists = {{
    {IDOK, 0, 0},                     // MB_OK
    {IDOK, IDCANCEL, 0},              // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},     // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},          // MB_YESNOCANCEL
    {IDYES, IDNO, 0},                 // MB_YESNO
    {IDRETRY, IDCANCEL, 0},           // MB_RETRYCANCEL
    {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
}};

MessageBoxPresenter* g_current = nullptr;

MessageBoxPresenter& QtPresenter() {
  static QtMessageBoxPresenter presenter;
  return presenter;
}

MessageBoxSpeaker& Speaker() {
  static MessageBoxSpeaker speaker;
  return speaker;
}

}  // namespace

MessageBoxButtons MessageBoxButtonsOf(UINT type) {
  MessageBoxButtons buttons;
  UINT kind = type & MB_TYPEMASK;
  if (kind >= kButtonLists.size()) return buttons;
  for (int id : kButtonLists[kind]) {
    if (id != 0) buttons.ids.push_back(id);
  }
  if (type & MB_HELP) buttons.ids.push_back(IDHELP);
  std::size_t position = (type & MB_DEFMASK) >> 8;
  buttons.defaultId = buttons.ids[position < buttons.ids.size() ? position : 0];
  for (int id : buttons.ids) {
    if (id == IDCANCEL) buttons.escapeId = IDCANCEL;
  }
  if (buttons.escapeId == 0 && kind == MB_OK) buttons.escapeId = IDOK;
  return buttons;
}

const std::u16string* MessageBoxButtonLabel(const MessageBoxRequest& request, int id) {
  const std::u16string* cancelText = nullptr;
  for (const MessageBoxButtonText& label : request.buttonTexts) {
    if (label.id == id) return &label.text;
    if (label.id == IDCANCEL) cancelText = &label.text;
  }
  bool okOnly = (request.type & MB_TYPEMASK) == MB_OK;
  return okOnly && id == IDOK ? cancelText : nullptr;
}

MessageBoxPresenter& CurrentMessageBoxPresenter() {
  return g_current != nullptr ? *g_current : QtPresenter();
}

ScopedMessageBoxPresenter::ScopedMessageBoxPresenter(MessageBoxPresenter& presenter)
    : previous_(g_current) {
  g_current = &presenter;
}

ScopedMessageBoxPresenter::~ScopedMessageBoxPresenter() { g_current = previous_; }

void SetMessageBoxSpeaker(MessageBoxSpeaker speaker) { Speaker() = std::move(speaker); }

MessageBoxAnswer ShowMessageBox(MessageBoxRequest request) {
  if (MessageBoxButtonsOf(request.type).ids.empty()) return {};
  if (!request.checkBox) request.secondCheckBox.reset();
  if (const MessageBoxSpeaker& speaker = Speaker()) speaker(MessageBoxSpokenText(request));
  return CurrentMessageBoxPresenter().Present(request);
}

}  // namespace ui

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
  ui::MessageBoxRequest request;
  request.owner = owner;
  request.text = text != nullptr ? text : u"";
  // A box without a caption is titled as the system titles an error, in the interface's language.
  static constexpr UiText kErrorCaption{u"エラー", u"Error"};
  request.caption = caption != nullptr ? caption : std::u16string(kErrorCaption.Current());
  request.type = type;
  return ui::ShowMessageBox(std::move(request)).id;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  std::u16string wideText = QString::fromUtf8(text != nullptr ? text : "").toStdU16String();
  std::u16string wideCaption = QString::fromUtf8(caption != nullptr ? caption : "Error").toStdU16String();
  return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), type);
}
