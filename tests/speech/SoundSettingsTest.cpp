// A document's sound settings on a started library: the parameter form applied and
// written (and written again to the same markup), the class form applied while an
// object holds it and put back on its release.
#include "speech/SoundSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xml/Document.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/StartedSpeechLibrary.h"

namespace {

using speech_test::StartedSpeechLibrary;

// Checks the two markup forms of the sound settings against the shared state they change: words 0
// and 1 of ReadSeparateFlags, the read mode and the twelve category option strings. The parameter
// form goes through free functions that read a sound_setting element into that state or write the
// state out as one. The class form goes through COmlxSoundSetting, which saves the state, applies
// a sound_settings element and puts the saved values back on release. Because the state is shared,
// each test sets the flags it starts from, and the fixture resets flags and mode before each test.
constexpr std::uint32_t kDefaultFlags = 0x000E0100;
// The shift is defined for 0 to 31 only. Flags numbered from 32 up live in word 1, so flag 33 is
// written Bit(33 - 32), which is 2.
constexpr std::uint32_t Bit(int bit) { return 1u << bit; }
// The bits of word 0 that a split parameter sets.
constexpr std::uint32_t kSplitBits = Bit(0) | Bit(1) | Bit(2) | Bit(3) | Bit(4) | Bit(7) | Bit(8) | Bit(11) |
                                     Bit(12) | Bit(13) | Bit(14) | Bit(15) | Bit(16) | Bit(17) | Bit(18) |
                                     Bit(19) | Bit(24) | Bit(25) | Bit(27) | Bit(28) | Bit(29) | Bit(30) | Bit(31);

// googletest builds a new fixture object for each test, so library_ is constructed before SetUp
// and destroyed after TearDown. The flags are therefore reset while the library object still
// exists.
class SoundSettings : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no test runs on a library that
  // did not start. The default word 0x000E0100 has bits 8, 17, 18 and 19 set.
  void SetUp() override {
    ASSERT_TRUE(library_.Started());
    SetFlags(kDefaultFlags, 0);
    OrvaneVXR_SetReadMode(kReadModePlain, 0);
  }
  void TearDown() override { SetFlags(kDefaultFlags, 0); }
  static void SetFlags(std::uint32_t word0, std::uint32_t word1) {
    ReadSeparateFlags[0] = word0;
    ReadSeparateFlags[1] = word1;
  }
  // Uses EXPECT because a fatal assertion can only be used in a function returning void. Markup
  // that does not parse is reported with its text, and the caller still goes on with the document.
  xml::Document Load(const std::string& markup) {
    xml::Document document;
    EXPECT_TRUE(document.loadXML(std::string_view(markup))) << markup;
    return document;
  }
  StartedSpeechLibrary library_{"sound-settings", "[ReadStrings]\r\nReadOptReadPlain=PLAIN<\r\n"};
};

// Each case gives both words before and after, so a bit that must stay is checked as strictly as
// one that must change. In the first case bits 7 and 26 go, while 0 and 5 stay because no
// parameter mentions them. In the last, five parameters are true but only four bits are expected,
// so a true value does not by itself mean a new bit.
TEST_F(SoundSettings, ParameterFormApplied) {
  const struct {
    const char* what;
    std::string soundSetting;  // the content of sound_setting
    std::uint32_t word0Before, word1Before;
    std::uint32_t word0After, word1After;
    int mode;
  } cases[] = {
      {"only the Japanese comma, and bit 26 cleared",
       "<japanese><highlight><param name=\"split_comma\" value=\"false\"/></highlight></japanese>",
       kDefaultFlags | Bit(7) | Bit(0) | Bit(26) | Bit(5), 1, kDefaultFlags | Bit(0) | Bit(5), 1, kReadModePlain},
      {"exactly \"true\" sets a bit",
       "<japanese><param name=\"mode\" value=\"detail\"/><highlight><param name=\"split_space\" value=\"True\"/>"
       "<param name=\"split_bold\" value=\"true\"/></highlight></japanese>",
       kDefaultFlags | Bit(0), 0, kDefaultFlags | Bit(12), 0, kReadModeDetailed},
      {"\"Detail\" is not detail", "<japanese><param name=\"mode\" value=\"Detail\"/></japanese>", 0, 0, 0, 0,
       kReadModePlain},
      {"English and math; English images in word 1",
       "<japanese><param name=\"mode\" value=\"smooth\"/></japanese>"
       "<english><highlight><param name=\"split_comma\" value=\"true\"/><param name=\"split_after_image\" value=\"true\"/>"
       "<param name=\"split_space\" value=\"true\"/></highlight></english>"
       "<math><highlight><param name=\"split_equals\" value=\"true\"/><param name=\"split_space\" value=\"true\"/>"
       "</highlight></math>",
       0, 0, Bit(24) | Bit(4) | Bit(16), Bit(33 - 32), kReadModeSmooth},
  };
  for (const auto& c : cases) {
    SetFlags(c.word0Before, c.word1Before);
    // Starts from detailed so that a plain result must come from the call: a mode that is missing
    // or spelled "Detail" ends as plain and does not keep the earlier mode.
    OrvaneVXR_SetReadMode(kReadModeDetailed, 0);
    const xml::Document document = Load("<head><sound_setting>" + c.soundSetting + "</sound_setting></head>");
    EXPECT_EQ(OrvaneVXR_OmlxParamToSettings(document.documentElement()), 1) << c.what;
    EXPECT_EQ(ReadSeparateFlags[0], c.word0After) << c.what;
    EXPECT_EQ(ReadSeparateFlags[1], c.word1After) << c.what;
    EXPECT_EQ(OrvaneVXR_GetReadMode(), c.mode) << c.what;
  }

  // The sound_setting element itself may be handed over.
  SetFlags(0, 0);
  const xml::Document own = Load("<sound_setting><math><highlight><param name=\"split_before_equation\" "
                                 "value=\"true\"/></highlight></math></sound_setting>");
  EXPECT_EQ(OrvaneVXR_OmlxParamToSettings(own.documentElement()), 1);
  EXPECT_EQ(ReadSeparateFlags[0], Bit(1));
}

// The head holds sound_settings, the element of the class form, which the parameter form does not
// accept in place of sound_setting. Both directions answer 0 when refused and must leave their
// target untouched.
TEST_F(SoundSettings, ParameterFormRefused) {
  // Bit 26 is set because a successful read clears it, so a call that began to apply before
  // refusing would show up in the flags.
  SetFlags(kDefaultFlags | Bit(26), 0);
  OrvaneVXR_SetReadMode(kReadModeSmooth, 0);
  const xml::Document head = Load("<head><sound_settings/>text</head>");
  EXPECT_EQ(OrvaneVXR_OmlxParamToSettings(head.documentElement()), 0) << "a head without sound_setting";
  EXPECT_EQ(OrvaneVXR_OmlxParamToSettings(head.documentElement().lastChild()), 0) << "not an element";
  EXPECT_EQ(OrvaneVXR_OmlxParamToSettings(xml::Node()), 0);
  EXPECT_EQ(ReadSeparateFlags[0], kDefaultFlags | Bit(26)) << "nothing changed";
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModeSmooth);

  EXPECT_EQ(OrvaneVXR_SettingsToOmlxParam(xml::Node()), 0);
  EXPECT_EQ(OrvaneVXR_SettingsToOmlxParam(head.documentElement().lastChild()), 0) << "a text takes no element";
  // Comparing with a fresh load of the same markup also catches a refused write that left an empty
  // element behind.
  EXPECT_EQ(head.xml(), Load("<head><sound_settings/>text</head>").xml());
}

TEST_F(SoundSettings, ParameterFormWrittenAndReadBack) {
  // Every split bit in a mixed pattern, bit 26 and two bits no parameter names.
  const std::uint32_t word0 = Bit(0) | Bit(2) | Bit(4) | Bit(8) | Bit(12) | Bit(14) | Bit(16) | Bit(18) | Bit(24) |
                              Bit(26) | Bit(28) | Bit(30) | Bit(5) | Bit(21);
  // Word 1 holds just bit 0, which is flag 32, so a writer that looked at word 0 alone would lose
  // the English split_before_image.
  SetFlags(word0, Bit(0));
  OrvaneVXR_SetReadMode(kReadModeSmooth, 0);
  const xml::Document first = Load("<head/>");
  ASSERT_EQ(OrvaneVXR_SettingsToOmlxParam(first.documentElement()), 1);

  const xml::Node soundSetting = first.selectSingleNode(std::string_view("/head/sound_setting"));
  ASSERT_FALSE(soundSetting.isNull());
  EXPECT_EQ(soundSetting.selectSingleNode(std::string_view("param[@name='version']")).getAttribute(std::string_view("value")),
            u"1");
  // The 10, 9 and 6 parameters make 25: the 23 bits of kSplitBits in word 0 and two more in word
  // 1.
  EXPECT_EQ(soundSetting.selectNodes(std::string_view("japanese/highlight/param")).length(), 10u);
  EXPECT_EQ(soundSetting.selectNodes(std::string_view("english/highlight/param")).length(), 9u);
  EXPECT_EQ(soundSetting.selectNodes(std::string_view("math/highlight/param")).length(), 6u);
  EXPECT_EQ(soundSetting.selectSingleNode(std::string_view("japanese/param[@name='mode']")).getAttribute(std::string_view("value")),
            u"smooth");
  EXPECT_EQ(soundSetting.selectSingleNode(std::string_view("english/highlight/param[@name='split_before_image']"))
                .getAttribute(std::string_view("value")),
            u"true")
      << "bit 32";
  const xml::NodeList elements = first.selectNodes(std::string_view("/head//*"));
  // The sum is 34. An exact total makes a stray element fail as surely as a missing one.
  EXPECT_EQ(elements.length(), 1u + 1 + 3 + 3 + 25 + 1) << "sound_setting, version, groups, highlights, splits, mode";
  for (const xml::Node& element : elements) {
    const xml::Node next = element.nextSibling();
    ASSERT_FALSE(next.isNull()) << "every element is followed by a line break";
    EXPECT_EQ(next.nodeValue(), u"\r\n");
  }

  // Read back into other settings: the named bits come back, bit 26 is cleared, the
  // bits without a parameter keep what they are.
  const std::uint32_t changed = ~word0 & ~Bit(5) & ~Bit(21);
  SetFlags(changed, 0);
  OrvaneVXR_SetReadMode(kReadModeDetailed, 0);
  ASSERT_EQ(OrvaneVXR_OmlxParamToSettings(first.documentElement()), 1);
  EXPECT_EQ(ReadSeparateFlags[0], (word0 & kSplitBits) | (changed & ~kSplitBits & ~Bit(26)))
      << std::hex << ReadSeparateFlags[0];
  EXPECT_EQ(ReadSeparateFlags[1], Bit(0));
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModeSmooth);

  // Written again, fresh and over itself: the same markup.
  const xml::Document second = Load("<head/>");
  // The markup can match although bits 5, 21 and 26 now differ from those at the first writing,
  // since none of them is written out.
  ASSERT_EQ(OrvaneVXR_SettingsToOmlxParam(second.documentElement()), 1);
  EXPECT_EQ(second.xml(), first.xml());
  // Writing over existing elements must update their values in place; adding parameters or line
  // breaks again would make the markup grow.
  ASSERT_EQ(OrvaneVXR_SettingsToOmlxParam(first.documentElement()), 1);
  EXPECT_EQ(first.xml(), second.xml());
}

// One complete class form, with true and false spelled in several ways, an unknown word, an empty
// value and left-out parameters. The pause part names three of its groups, so the missing ones are
// covered too. The incomplete cases are cut from this text, so changes here can break their search
// strings.
constexpr char kClassForm[] =
    "<OrvaneDocument><head><sound_settings>"
    "<japanese><param name=\"mode\" value=\"Detail\"/>"
    "<voice><param name=\"name\" value=\"Kyoko\"/><param name=\"speed\" value=\"1.5\"/>"
    "<param name=\"pitch\" value=\"fast\"/></voice>"
    "<highlight><param name=\"split_comma\" value=\"ON\"/><param name=\"split_period\" value=\"off\"/>"
    "<param name=\"split_italic\" value=\"1\"/><param name=\"split_bold\" value=\"0\"/>"
    "<param name=\"split_space\" value=\"maybe\"/><param name=\"split_multispaces\" value=\"FALSE\"/>"
    "<param name=\"split_after_image\" value=\"\"/></highlight></japanese>"
    "<english><param name=\"mode\" value=\"smooth\"/><voice/>"
    "<highlight><param name=\"split_comma\" value=\"false\"/></highlight></english>"
    "<math><voice><param name=\"name\" value=\"M\"/></voice><param name=\"speech_mode\" value=\"formal\"/>"
    "<param name=\"use_default_setting\" value=\"yes\"/>"
    "<highlight><param name=\"split_equals\" value=\"false\"/><param name=\"split_space\" value=\"off\"/></highlight>"
    "<pause><binary_operator><param name=\"before\" value=\"BIN(\"/><param name=\"after\" value=\")BIN\"/>"
    "</binary_operator><equals><param name=\"before\" value=\"EQ(\"/></equals>"
    "<alphabets><param name=\"after\" value=\")ABC\"/></alphabets></pause></math>"
    "</sound_settings></head><body/></OrvaneDocument>";

// Follows one object from applying to release. Bits 24 and 26 are set beforehand to show that this
// form leaves both alone, unlike the parameter form, which clears bit 26.
TEST_F(SoundSettings, ClassFormHeldAndPutBack) {
  const std::uint32_t before = kDefaultFlags | Bit(24) | Bit(26) | Bit(16);
  SetFlags(before, 0);
  const std::array<std::u16string, 12> options = CategoryOptionStrings();
  {
    COmlxSoundSetting setting(Load(kClassForm));
    ASSERT_TRUE(setting.HoldsSettings());
    EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModeDetailed) << "\"Detail\" in any case";
    // Japanese: comma, italic, space (kept on), the parentheses and images on; period,
    // bold, multispaces off; an empty value keeps. Math: equals and space off.
    // English and use_default_setting are not applied.
    const std::uint32_t applied = Bit(7) | Bit(11) | Bit(0) | Bit(13) | Bit(14) | Bit(18) | Bit(19) | Bit(1) |
                                  Bit(2) | Bit(3) | Bit(15) | Bit(24) | Bit(26);
    EXPECT_EQ(ReadSeparateFlags[0], applied) << std::hex << ReadSeparateFlags[0];
    // The strings lie in before and after pairs, binary_operator first and alphabets last. Once
    // the form is applied, a text it does not give becomes empty and does not keep its earlier
    // value.
    const std::array<std::u16string, 12> pauses = {u"BIN(", u")BIN", u"EQ(", u"", u"", u"", u"", u"", u"", u"", u"",
                                                   u")ABC"};
    EXPECT_EQ(CategoryOptionStrings(), pauses);

    EXPECT_EQ(setting.japanese.voice.name, u"Kyoko");
    EXPECT_EQ(setting.japanese.voice.speed, 1.5);
    // -1.0 stands for a value that is missing or cannot be read, so the two cannot be told apart
    // afterwards.
    EXPECT_EQ(setting.japanese.voice.pitch, -1.0) << "not a number";
    EXPECT_EQ(setting.japanese.voice.volume, -1.0);
    EXPECT_EQ(setting.english.voice.name, u"") << "read, though empty";
    EXPECT_EQ(setting.english.mode, u"smooth");
    EXPECT_FALSE(setting.english.highlight.splitComma);
    EXPECT_EQ(setting.math.speechMode, u"formal");
    EXPECT_FALSE(setting.math.useDefaultSetting) << "an unknown value gives the default, off";
    EXPECT_FALSE(setting.math.pauses.parentheses.before.has_value()) << "a missing group is not read";

    // A copy carries its own texts.
    COmlxSoundSetting copy;
    EXPECT_FALSE(copy.HoldsSettings());
    // Assignment copies the saved state as well as the texts, so both objects now hold settings
    // and either can put them back. When the block ends, setting restores the same values once
    // more, which changes nothing.
    copy = setting;
    setting.japanese.voice.name = u"changed";
    EXPECT_EQ(copy.japanese.voice.name, u"Kyoko");
    copy.Release();
    EXPECT_EQ(ReadSeparateFlags[0], before) << "the copy puts back what the original saved";
    EXPECT_FALSE(copy.HoldsSettings());
    EXPECT_TRUE(copy.japanese.highlight.splitPeriod) << "released parts are all on again";
    EXPECT_FALSE(copy.japanese.voice.name.has_value());
  }
  EXPECT_EQ(ReadSeparateFlags[0], before);
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModePlain);
  EXPECT_EQ(CategoryOptionStrings(), options);
}

TEST_F(SoundSettings, ClassFormIncompleteAppliesNothing) {
  // The class form without the part from begin up to the end of end.
  const auto without = [](std::string_view begin, std::string_view end) {
    std::string markup = kClassForm;
    const std::size_t from = markup.find(begin);
    markup.erase(from, markup.find(end, from) + end.size() - from);
    return markup;
  };
  const struct {
    const char* what;
    std::string markup;
  } cases[] = {
      {"no sound_settings", "<OrvaneDocument><head/><body/></OrvaneDocument>"},
      {"math without pause", without("<pause>", "</pause>")},
      {"english without highlight", without("<highlight><param name=\"split_comma\" value=\"false\"/>", "</highlight>")},
  };
  // Bit 26 is set so that any clearing of it by a form that is then rejected would be noticed.
  const std::uint32_t before = kDefaultFlags | Bit(26);
  const std::array<std::u16string, 12> options = CategoryOptionStrings();
  for (const auto& c : cases) {
    SetFlags(before, 0);
    COmlxSoundSetting setting(Load(c.markup));
    EXPECT_FALSE(setting.HoldsSettings()) << c.what;
    EXPECT_EQ(ReadSeparateFlags[0], before) << c.what;
    EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModePlain) << c.what;
    EXPECT_EQ(CategoryOptionStrings(), options) << c.what;
    // Settings changed while the object holds nothing are not undone by its release.
    OrvaneVXR_SetReadMode(kReadModeSmooth, 0);
    setting.Release();
    EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModeSmooth) << c.what;
    // Back to plain for the next case, which expects the mode to be plain after a rejected form.
    OrvaneVXR_SetReadMode(kReadModePlain, 0);
  }
  EXPECT_FALSE(COmlxSoundSetting().Initialize(xml::Document::null()));
  EXPECT_FALSE(COMLXSSPAUSE().Initialize(xml::Node()));
  EXPECT_FALSE(COMLXSSMATH().Initialize(xml::Node()));
}

// Objects do not know of each other: each restores what it found when it was initialized.
// Releasing them in the order they were made therefore ends with the first one's settings applied
// again, so nested holders must be released last made first to get the original state back.
TEST_F(SoundSettings, LastReleasedPutsBackWhatItSaved) {
  SetFlags(kDefaultFlags, 0);
  const xml::Document document = Load(kClassForm);
  COmlxSoundSetting first(document);
  const std::uint32_t applied = ReadSeparateFlags[0];
  const std::array<std::u16string, 12> pauses = CategoryOptionStrings();
  COmlxSoundSetting second(document);  // saves what the first applied
  first.Release();
  EXPECT_EQ(ReadSeparateFlags[0], kDefaultFlags);
  second.Release();
  EXPECT_EQ(ReadSeparateFlags[0], applied) << "the settings the last one released saved";
  EXPECT_EQ(CategoryOptionStrings(), pauses);
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModeDetailed);

  // A second Initialize forgets what the first saved, without putting it back.
  SetFlags(kDefaultFlags, 0);
  COmlxSoundSetting again(document);
  ASSERT_TRUE(again.Initialize(document));
  again.Release();
  EXPECT_EQ(ReadSeparateFlags[0], applied);
}

}  // namespace
