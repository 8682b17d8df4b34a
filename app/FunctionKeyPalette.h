// The function-key palette in the main frame's status bar: one button per key F5..F9,
// showing " F5: " and the key's caption from the function-key table. A click does what
// the key does (the frame runs the key's command). The palette is shown only in math
// input mode; in any other mode it takes no space. A key the table lacks leaves its
// button empty and disabled.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "platform/xml/Document.h"

class QPushButton;

class FunctionKeyPalette : public QWidget {
  Q_OBJECT

 public:
  // run: called with the command of the clicked key (1505..1509).
  FunctionKeyPalette(std::function<void(unsigned)> run, bool japanese, QWidget* parent = nullptr);

  // Refills the buttons from the table and shows the palette in math mode only.
  void Update(const xml::Document& table, bool mathMode);
  // The button of F<number> (5..9).
  QPushButton* Button(int number) const;

 private:
  std::function<void(unsigned)> run_;
  bool japanese_;
  std::array<QPushButton*, 5> buttons_{};
};
