// A reading-replacement library for the tests: "rewrite me" is rewritten (saying whether
// text marks are read), "keep me" answers with an empty rewrite, anything else is left.
#include <string>

extern "C" int ReadRewrite(const char16_t* text, int, int textMarks, std::u16string* output) {
  const std::u16string t(text);
  if (t == u"rewrite me") {
    *output = textMarks != 0 ? u"REWRITTEN WITH MARKS" : u"REWRITTEN";
    return 1;
  }
  return t == u"keep me" ? 1 : 0;
}
