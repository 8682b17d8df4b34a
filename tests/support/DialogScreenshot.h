// A dialog shown for real under the offscreen platform and saved as a picture a person can look at:
// it opens modally, is grabbed once on screen and closed with Cancel.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTest>
#include <QTimer>

#include "platform/ui/Dialog.h"
#include "platform/ui/UiConstants.h"

namespace test_support {

// True when the dialog came on screen and ended with Cancel after the picture was saved at path.
inline bool ShowAndSave(ui::Dialog& dialog, const QString& path) {
  bool exposed = false;
  QTimer::singleShot(0, &dialog, [&] {
    exposed = QTest::qWaitForWindowExposed(&dialog);
    QDir().mkpath(QFileInfo(path).absolutePath());
    dialog.grab().save(path);
    dialog.EndDialog(IDCANCEL);
  });
  QTimer::singleShot(5000, &dialog, [&] {
    if (dialog.isVisible()) dialog.EndDialog(-2);  // never leave a test hanging
  });
  return dialog.DoModal() == IDCANCEL && exposed;
}

}  // namespace test_support
