// The command image list: the shipped table and icons, the table reader, and the icons the
// running program shows in its menus and on its toolbar.
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "app/CommandImages.h"
#include "app/MainMenuData.h"
#include "platform/text/DataLines.h"
#include "tests/app/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

using sayvane::CommandImages;

QImage Render(const QByteArray& svg, int size) {
  QSvgRenderer renderer(svg);
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

// Pixels a user sees: mostly opaque, and dark ones (the ink every icon is drawn with).
struct Coverage {
  int opaque = 0;
  int dark = 0;
};
Coverage Measure(const QImage& image) {
  Coverage c;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() < 128) continue;
      ++c.opaque;
      if (pixel.lightness() < 110) ++c.dark;
    }
  return c;
}

void CollectIds(const ui::Menu& menu, std::set<int>& ids) {
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    const ui::MenuItem& item = menu.At(i);
    if (item.IsPopup()) CollectIds(*item.popup, ids);
    else if (!item.IsSeparator()) ids.insert(item.id);
  }
}

const CommandImages& Shipped() { return sayvane::TheCommandImages(); }

TEST(ShippedCommandImages, EveryToolbarButtonHasAnIconReadableAt16And24Pixels) {
  int buttons = 0;
  for (const ui::ToolButton& button : sayvane::BuildMainToolBar().buttons) {
    if (button.separator) continue;
    ++buttons;
    const int index = Shipped().Index().GetImageIndex(button.id);
    ASSERT_GE(index, 0) << "button " << button.id;
    const QByteArray svg = Shipped().Svg(index);
    EXPECT_TRUE(QSvgRenderer(svg).isValid()) << Shipped().FileName(index);
    for (int size : {16, 24}) {
      const Coverage c = Measure(Render(svg, size));
      // A tenth of the square drawn, and at least a line's worth in dark ink: nothing
      // blank, tiny or faint.
      EXPECT_GE(c.opaque, size * size / 10) << Shipped().FileName(index) << " at " << size;
      EXPECT_GE(c.dark, size) << Shipped().FileName(index) << " at " << size;
    }
    const QIcon icon = Shipped().IconFor(button.id);
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(16, QIcon::Disabled).isNull());
  }
  EXPECT_EQ(buttons, 86);
}

TEST(ShippedCommandImages, TableNamesOnlyShippedFilesAndEveryFileIsUsed) {
  // Reading throws on a row naming a missing file; the shipped table reads.
  const CommandImages list = CommandImages::Read(sayvane::CommandImageTableText(), sayvane::CommandIconFile);
  std::set<std::string> named;
  for (int i = 0; i < list.ImageCount(); ++i) named.insert(list.FileName(i));
  std::set<std::string> inFolder;
  for (const auto& entry : fs::directory_iterator(fs::path(SAYVANE_SOURCE_DIR) / "data/app/icons"))
    inFolder.insert(entry.path().filename().string());
  EXPECT_EQ(named, inFolder);
  const std::vector<std::string> embedded = sayvane::CommandIconFileNames();
  EXPECT_EQ(named, std::set<std::string>(embedded.begin(), embedded.end()));
}

TEST(ShippedCommandImages, EveryRowIsACommandOfTheMenuOrToolbar) {
  std::set<int> ids;
  CollectIds(sayvane::BuildMainMenu(sayvane::kLanguageJapanese), ids);
  for (const ui::ToolButton& button : sayvane::BuildMainToolBar().buttons) ids.insert(button.id);
  text::ForEachDataLine(sayvane::CommandImageTableText(), [&](std::string_view line, int number) {
    const int id = std::stoi(std::string(line.substr(0, line.find('\t'))));
    EXPECT_TRUE(ids.count(id)) << "line " << number << ": " << id;
  });
}

std::string_view TwoFiles(std::string_view name) {
  if (name == "a.svg") return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect width='4' height='4'/></svg>";
  if (name == "b.svg") return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><circle r='2' cx='2' cy='2'/></svg>";
  return {};
}

TEST(CommandImageTable, LaterRowReplacesEarlierAndFilesShareOneIndex) {
  const CommandImages list = CommandImages::Read("# buttons\n5\ta.svg\n6\ta.svg\r\n\n5\tb.svg\n", TwoFiles);
  EXPECT_EQ(list.ImageCount(), 2);
  EXPECT_EQ(list.FileName(0), "a.svg");
  EXPECT_EQ(list.Index().GetImageIndex(5), 1);
  EXPECT_EQ(list.Index().GetImageIndex(6), 0);
  EXPECT_EQ(list.Index().GetImageIndex(7), -1);
  EXPECT_TRUE(list.IconFor(7).isNull());
  EXPECT_TRUE(list.Icon(2).isNull());
  EXPECT_TRUE(list.Icon(-1).isNull());
  EXPECT_FALSE(list.IconFor(5).isNull());
}

TEST(CommandImageTable, MalformedRowsAreRefusedNamingTheLine) {
  const char* const cases[] = {
      "5",                  // no file
      "5\ta.svg\textra",    // a third field
      "x\ta.svg",           // not a number
      "0\ta.svg",           // no command 0
      "70000\ta.svg",       // beyond the command ids
      "5\t../a.svg",        // a path, not a name
      "5\ticons/a.svg",
      "5\ta.png",           // not an SVG
      "5\tmissing.svg",     // no such file
  };
  for (const char* row : cases) {
    try {
      CommandImages::Read(std::string("5\ta.svg\n") + row + "\n", TwoFiles);
      ADD_FAILURE() << "accepted: " << row;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << row << ": " << error.what();
    }
  }
}

// ---- in the running program

class CommandImagesProgramTest : public test_support::ProgramFixture {
 protected:
  CommandImagesProgramTest() : ProgramFixture("command-images-") {}
};

TEST_F(CommandImagesProgramTest, MenusAndToolbarShowTheIconsScreenshot) {
  ASSERT_TRUE(Start({}, true));
  Frame().resize(1700, 700);  // wide enough for every button at 24 pixels
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  auto* toolbar = Frame().findChild<QToolBar*>(QStringLiteral("MainToolBar"));
  ASSERT_NE(toolbar, nullptr);
  int shown = 0;
  std::vector<QAction*> actions;
  for (QToolBar* bar : toolbar->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) actions.push_back(action);
  }
  for (QAction* action : toolbar->actions()) actions.push_back(action);
  for (QAction* action : actions) {
    // The font-size group sits in the toolbar as a widget; its own buttons are listed.
    if (action->isSeparator() || qobject_cast<QWidgetAction*>(action) != nullptr) continue;
    ++shown;
    EXPECT_FALSE(action->icon().isNull()) << action->data().toInt();
  }
  EXPECT_GT(shown, 10);
  ASSERT_NE(Frame().Action(57600), nullptr);
  EXPECT_FALSE(Frame().Action(57600)->icon().isNull());
  EXPECT_TRUE(Frame().Action(57665)->icon().isNull());  // Exit has no picture

  // The toolbar at both sizes, and the File and Format menus opened, side by side.
  std::vector<QImage> parts;
  for (int size : {16, 24}) {
    toolbar->setIconSize(QSize(size, size));
    toolbar->adjustSize();
    QApplication::processEvents();
    parts.push_back(toolbar->grab().toImage());
  }
  for (int index : {0, 3}) {
    QMenu* menu = Frame().menuBar()->actions().at(index)->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(Frame().mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    parts.push_back(menu->grab().toImage());
    menu->hide();
  }
  int width = 0, height = 0;
  for (const QImage& part : parts) {
    width = std::max(width, part.width());
    height += part.height() + 4;
  }
  QImage sheet(width, height, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  int y = 0;
  for (const QImage& part : parts) {
    painter.drawImage(0, y, part);
    y += part.height() + 4;
  }
  painter.end();
  fs::create_directories(SAYVANE_TEST_OUTPUT_DIR);
  const fs::path png = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "command-images-menus-and-toolbar.png";
  ASSERT_TRUE(sheet.save(QString::fromStdString(png.string()), "PNG"));
}

}  // namespace
