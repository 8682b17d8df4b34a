#include "platform/ui/ApplicationAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <vector>

namespace ui {

namespace {

// A shortcut menu: a shown menu opened by no bar and no other menu.
bool IsOpenShortcutMenu(QWidget* widget) {
  const auto* menu = qobject_cast<QMenu*>(widget);
  if (menu == nullptr || !menu->isVisible()) return false;
  QWidget* parent = menu->parentWidget();
  return qobject_cast<QMenu*>(parent) == nullptr && qobject_cast<QMenuBar*>(parent) == nullptr;
}

class ApplicationAccessible : public QAccessibleObject {
 public:
  explicit ApplicationAccessible(QObject* application) : QAccessibleObject(application) {}

  QWindow* window() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return nullptr; }
  int childCount() const override { return static_cast<int>(Children().size()); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<QAccessibleInterface*> children = Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i] == child) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QAccessibleInterface*> children = Children();
    return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)]
                                                                   : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (QWindow* window = QGuiApplication::focusWindow()) return window->accessibleRoot();
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QGuiApplication::applicationName();
    if (t == QAccessible::Description) return QGuiApplication::applicationFilePath();
    return {};
  }
  QAccessible::Role role() const override { return QAccessible::Application; }
  QAccessible::State state() const override { return {}; }

 private:
  // The top-level windows as Qt gives them, then the open shortcut menus.
  static std::vector<QAccessibleInterface*> Children() {
    std::vector<QAccessibleInterface*> children;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->type() == Qt::Popup || window->type() == Qt::Desktop) continue;
      QAccessibleInterface* root = window->accessibleRoot();
      if (root != nullptr && root->object() != nullptr) children.push_back(root);
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!IsOpenShortcutMenu(widget)) continue;
      if (QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(widget)) children.push_back(menu);
    }
    return children;
  }
};

QAccessibleInterface* ApplicationFactory(const QString& className, QObject* object) {
  if (object == nullptr || object != QCoreApplication::instance()) return nullptr;
  if (className != QLatin1String("QApplication")) return nullptr;
  return new ApplicationAccessible(object);
}

}  // namespace

void InstallApplicationAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(&ApplicationFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace ui
