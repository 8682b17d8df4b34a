// The built program in a real X window: a private Xvfb server, the program started as the
// user starts it (its own folder, its own start-up), keys typed into the window through
// xdotool, what it says recorded into a file by the speech backend, the document saved and
// opened again in a second run. Skips when Xvfb is not installed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/screenreader/FileRecordingBackend.h"
#include "tests/app/RealProgram.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::WaitFor;

namespace {

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// An XWD dump (as xwd writes it: ZPixmap, 24 or 32 bits a pixel, either byte order) as an image.
QImage ImageOfXwd(const QByteArray& data) {
  auto card = [&data](int offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
  };
  if (data.size() < 100) return {};
  const std::uint32_t headerSize = card(0), format = card(8), width = card(16), height = card(20), byteOrder = card(28),
                      bitsPerPixel = card(44), bytesPerLine = card(48), redMask = card(56), greenMask = card(60),
                      blueMask = card(64), colors = card(76);
  const std::uint64_t start = headerSize + std::uint64_t{colors} * 12;
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
      start + std::uint64_t{bytesPerLine} * height > static_cast<std::uint64_t>(data.size())) {
    return {};
  }
  auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0u;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    return ((pixel & mask) >> shift) * 255u / (mask >> shift);
  };
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  const int bytes = static_cast<int>(bitsPerPixel / 8);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const unsigned char*>(data.constData()) + start + std::uint64_t{y} * bytesPerLine;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + std::uint64_t{x} * bytes;
      std::uint32_t pixel = 0;
      for (int i = 0; i < bytes; ++i) {
        pixel |= static_cast<std::uint32_t>(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i));
      }
      image.setPixel(static_cast<int>(x), static_cast<int>(y),
                     qRgb(static_cast<int>(channel(pixel, redMask)), static_cast<int>(channel(pixel, greenMask)),
                          static_cast<int>(channel(pixel, blueMask))));
    }
  }
  return image;
}

class RealWindowTest : public test_support::RealProgramTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpProgram("real-window"));
    if (IsSkipped()) return;
    spoken_ = root_ / "spoken.txt";
  }

  // Speaking into the record file, on a Japanese desktop: a first start takes its
  // language for the menus and the readings.
  QProcessEnvironment ProgramEnvironment() const override {
    QProcessEnvironment environment = RealProgramTest::ProgramEnvironment();
    environment.insert(QStringLiteral("SAYVANE_SPEECH"), QString::fromStdString("record:" + spoken_.string()));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ja"));
    return environment;
  }

  std::vector<std::string> Spoken() const {
    std::vector<std::string> texts;
    std::ifstream in(spoken_, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      texts.push_back(screenreader::FileRecordingBackend::UnescapeLine(line));
    }
    return texts;
  }
  // Waits until the program has been silent for a moment (echo and delayed reading done);
  // the number of utterances then.
  std::size_t QuietCount() {
    std::size_t count = Spoken().size();
    auto lastChange = std::chrono::steady_clock::now();
    WaitFor(
        [&] {
          const std::size_t now = Spoken().size();
          if (now != count) {
            count = now;
            lastChange = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - lastChange >= 600ms;
        },
        15s);
    return count;
  }
  // What the program said in answer to the keys, once it has finished saying it.
  std::vector<std::string> SaidAfter(const QStringList& keys) {
    const std::size_t before = QuietCount();
    Keys(keys);
    EXPECT_TRUE(WaitFor([&] { return Spoken().size() > before; }, 10s))
        << "nothing said after " << keys.join(' ').toStdString();
    QuietCount();
    const std::vector<std::string> all = Spoken();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
  static std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& t : texts) all += t + "\n";
    return all;
  }

  // Saves the window's picture into the test output as PNG; the image.
  QImage Screenshot(const std::string& name) {
    const fs::path dump = root_ / (name + ".xwd");
    Tool(QStandardPaths::findExecutable(QStringLiteral("xwd")),
         {QStringLiteral("-silent"), QStringLiteral("-id"), window_, QStringLiteral("-out"),
          QString::fromStdString(dump.string())});
    const std::string bytes = ReadWholeFile(dump);
    QImage image = ImageOfXwd(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const fs::path png = fs::path(SAYVANE_TEST_OUTPUT_DIR) / (name + ".png");
    if (!image.isNull()) image.save(QString::fromStdString(png.string()), "PNG");
    return image;
  }

  fs::path spoken_;
};

TEST_F(RealWindowTest, TypeAFormulaHearItSaveAndReopen) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  // A new paragraph at the end: text, a formula in math input, text again.
  Keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")});
  Type(QStringLiteral("Area "));
  // Ctrl+Space switches between text and math input and says which.
  const std::string toMath = Joined(SaidAfter({QStringLiteral("ctrl+space")}));
  EXPECT_NE(toMath.find("数式入力モード"), std::string::npos) << toMath;
  Type(QStringLiteral("x^2+1"));
  const std::string toText = Joined(SaidAfter({QStringLiteral("ctrl+m")}));
  EXPECT_NE(toText.find("テキスト入力モード"), std::string::npos) << toText;
  Type(QStringLiteral(" end"));

  // Ctrl+7 reads the caret's line.
  const std::string line = Joined(SaidAfter({QStringLiteral("ctrl+7")}));
  // Each symbol by its reading, never by the code table's name for it.
  EXPECT_NE(line.find("Area 数式開始 小文字のエックス、べき指数 に べき指数終わり プラス記号 いち 数式終了 end"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("plus"), std::string::npos) << line;

  const QImage picture = Screenshot("real-window-typed");
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 300);
  EXPECT_GT(picture.height(), 200);

  // Ctrl+S writes the document in place; the program then ends without asking.
  const std::string before = ReadWholeFile(document_);
  Keys({QStringLiteral("ctrl+s")});
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string now = ReadWholeFile(document_);
        return now != before && now.find("</OrvaneDocument>") != std::string::npos;
      },
      15s))
      << "the document was not saved";
  EXPECT_TRUE(ExitProgram());
  const std::string saved = ReadWholeFile(document_);
  const auto area = saved.find("Area ");
  ASSERT_NE(area, std::string::npos) << saved;
  const auto formula = saved.find("<mblock>", area);
  ASSERT_NE(formula, std::string::npos) << saved;
  // x with the superscript 2, then + 1, inside the formula, the text going on after it.
  const auto superscript = saved.find("<mlink type=\"rsup\"><munit>2</munit></mlink>", formula);
  EXPECT_NE(superscript, std::string::npos) << saved;
  EXPECT_LT(saved.find(">x<", formula), superscript) << saved;
  EXPECT_LT(superscript, saved.find("</mblock> end</p>", formula)) << saved;
  EXPECT_NE(saved.find("Notes on linear equations."), std::string::npos);  // the rest kept

  // Opened again, the last line reads as it did before saving.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The caret's move is said first ("end of the document"); the line is read after it.
  const std::string atEnd = Joined(SaidAfter({QStringLiteral("ctrl+End")}));
  EXPECT_NE(atEnd.find("文書の末尾"), std::string::npos) << atEnd;
  const std::string reopened = Joined(SaidAfter({QStringLiteral("ctrl+7")}));
  EXPECT_EQ(reopened, line);
  EXPECT_TRUE(ExitProgram());
}

// The window under a window manager that frames it (openbox): its place and size are the
// ones it had when it was closed, start after start, also after the user moved and resized
// it; the frame's title bar never grows into the size nor pushes the window up.
TEST_F(RealWindowTest, PlaceAndSizeKeptAcrossStartsUnderAWindowManager) {
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  ASSERT_FALSE(openbox.isEmpty()) << "openbox is not installed (scripts/install-deps.sh)";
  test_support::Child manager;
  manager.Process().setProcessEnvironment(DisplayEnvironment());
  manager.Process().start(openbox, {});
  ASSERT_TRUE(manager.Process().waitForStarted(10000));
  // The manager has taken the screen once it names itself on the root window.
  ASSERT_TRUE(WaitFor(
      [&] {
        test_support::Child probe;
        probe.Process().setProcessEnvironment(DisplayEnvironment());
        probe.Process().start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        probe.Process().waitForFinished(5000);
        return probe.Process().readAllStandardOutput().contains("window id");
      },
      20s));
  // The client area's place and size as the X server has them, settled.
  const auto placeOf = [this] {
    std::string last, now;
    WaitFor(
        [&] {
          const std::string info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window_});
          now.clear();
          for (const char* field : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"}) {
            const auto at = info.find(field);
            now += at == std::string::npos ? "?" : info.substr(at + std::strlen(field), info.find('\n', at) - at - std::strlen(field));
          }
          const bool settled = now == last;
          last = now;
          if (!settled) std::this_thread::sleep_for(400ms);
          return settled;
        },
        10s);
    return now;
  };
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // Moved and resized by the user once the program has placed its window (it holds the
  // frame on the stored place for at most three seconds while the frame comes).
  std::this_thread::sleep_for(3500ms);
  Tool(xdotoolPath_, {QStringLiteral("windowsize"), QStringLiteral("--sync"), window_, QStringLiteral("700"),
                      QStringLiteral("600")});
  Tool(xdotoolPath_, {QStringLiteral("windowmove"), QStringLiteral("--sync"), window_, QStringLiteral("100"),
                      QStringLiteral("150")});
  const std::string chosen = placeOf();
  EXPECT_NE(chosen.find("700"), std::string::npos) << chosen;
  EXPECT_TRUE(ExitProgram());
  for (int start = 1; start <= 3; ++start) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // A busy window manager frames the window a while after it shows; the program places
    // it again then. It comes to the chosen place and stays there.
    std::string place;
    EXPECT_TRUE(WaitFor([&] { return (place = placeOf()) == chosen; }, 20s))
        << "start " << start << ": " << place << " against " << chosen;
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(placeOf(), chosen) << "start " << start;
    EXPECT_TRUE(ExitProgram());
  }
  manager.Stop(std::chrono::milliseconds(0));
}

}  // namespace
