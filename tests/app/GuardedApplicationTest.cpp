// The program's event guard: an exception out of an event's receiver, a timer or a menu
// command reaches the failure handler once, and the program goes on serving events.
#include <gtest/gtest.h>

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GuardedApplication.h"

namespace {

const QEvent::Type kFailing = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type kPlain = static_cast<QEvent::Type>(QEvent::User + 2);

// Throws on the failing event type and counts the plain ones it receives.
class Receiver : public QObject {
 public:
  int plain = 0;
  bool event(QEvent* event) override {
    if (event->type() == kFailing) throw std::runtime_error("the receiver failed");
    if (event->type() == kPlain) {
      ++plain;
      return true;
    }
    return QObject::event(event);
  }
};

class GuardedApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuardedApplication::SetFailureHandler([this](const std::string& detail) { reported.push_back(detail); });
  }
  void TearDown() override { GuardedApplication::SetFailureHandler({}); }
  std::vector<std::string> reported;
};

TEST_F(GuardedApplicationTest, AFailingReceiverIsReportedOnceAndTheNextEventIsServed) {
  Receiver receiver;
  QEvent failing(kFailing);
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &failing));
  ASSERT_EQ(reported, std::vector<std::string>{"the receiver failed"});
  QEvent plain(kPlain);
  EXPECT_TRUE(QCoreApplication::sendEvent(&receiver, &plain));
  EXPECT_EQ(receiver.plain, 1);
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(GuardedApplicationTest, AFailingTimerLeavesTheEventLoopRunning) {
  bool later = false;
  QTimer::singleShot(0, [] { throw std::logic_error("the timer failed"); });
  QTimer::singleShot(20, [&later] { later = true; });
  QTest::qWait(100);
  EXPECT_EQ(reported, std::vector<std::string>{"the timer failed"});
  EXPECT_TRUE(later);
}

TEST_F(GuardedApplicationTest, AFailingMenuCommandOnItsShortcutIsReportedAndTheWindowStays) {
  QMainWindow window;
  QAction* failing = window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Export"));
  failing->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  int served = 0;
  QObject::connect(failing, &QAction::triggered, [&served] {
    ++served;
    throw std::runtime_error("the export failed");
  });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(served, 2) << "the command stays reachable after it failed";
  EXPECT_EQ(reported, (std::vector<std::string>{"the export failed", "the export failed"}));
  EXPECT_TRUE(window.isVisible());
}

// While the handler is at work (its box open), a further failure is not reported again:
// the handler never runs inside itself.
TEST_F(GuardedApplicationTest, AFailureWhileTheHandlerWorksIsNotReportedInsideIt) {
  Receiver receiver;
  int depth = 0;
  int deepest = 0;
  GuardedApplication::SetFailureHandler([&](const std::string&) {
    ++depth;
    deepest = std::max(deepest, depth);
    QEvent again(kFailing);
    QCoreApplication::sendEvent(&receiver, &again);
    --depth;
  });
  QEvent failing(kFailing);
  QCoreApplication::sendEvent(&receiver, &failing);
  EXPECT_EQ(deepest, 1);
}

}  // namespace

int main(int argc, char** argv) {
  GuardedApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
