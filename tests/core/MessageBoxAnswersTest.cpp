// The answer policy every front end shares: the buttons of each set, the answer of a box
// nobody answers or closes, and the default extension of a chosen file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MessageBoxAnswers.h"

namespace velunor {
namespace {

struct SetCase {
  const char* name;
  MbButtons buttons;
  std::vector<int> results;          // in the order shown
  std::vector<std::string> words;
  int safe;                          // without a safe answer of the request's own
  int close;                         // 0: the box cannot be closed without a press
  int notOffered;                    // a safe answer the set cannot give
};

const SetCase kSets[] = {
    {"ok", MbButtons::Ok, {kIdOk}, {"ok"}, kIdOk, kIdOk, kIdYes},
    {"ok/cancel", MbButtons::OkCancel, {kIdOk, kIdCancel}, {"ok", "cancel"}, kIdCancel, kIdCancel,
     kIdYes},
    {"yes/no", MbButtons::YesNo, {kIdYes, kIdNo}, {"yes", "no"}, kIdNo, 0, kIdAbort},
    {"yes/no/cancel", MbButtons::YesNoCancel, {kIdYes, kIdNo, kIdCancel},
     {"yes", "no", "cancel"}, kIdCancel, kIdCancel, kIdRetry},
    {"abort/retry/ignore", MbButtons::AbortRetryIgnore, {kIdAbort, kIdRetry, kIdIgnore},
     {"abort", "retry", "ignore"}, kIdAbort, 0, kIdYes},
};

TEST(MessageBoxAnswers, ButtonsOfEachSetInTheirOrderWithTheirWords) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    std::vector<int> results;
    std::vector<std::string> words;
    for (const BoxButton& button : ButtonsOf(c.buttons)) {
      results.push_back(button.result);
      words.emplace_back(button.word);
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(words, c.words);
  }
}

TEST(MessageBoxAnswers, SafeAnswerIsTheRequestsOwnWhereTheSetOffersIt) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    MessageBoxRequest request{"Abort programming?", "Caption", c.buttons};
    EXPECT_EQ(SafeAnswer(request), c.safe);
    for (int offered : c.results) {
      request.safeAnswer = offered;
      EXPECT_EQ(SafeAnswer(request), offered);
    }
    request.safeAnswer = c.notOffered;
    EXPECT_EQ(SafeAnswer(request), c.safe);
  }
}

// A script's blanket yes takes the go-on answer of every box but one only an operator may
// answer, which takes the safe one.
TEST(MessageBoxAnswers, GoOnAnswerIsTheSafeOneWhereOnlyAnOperatorMayGoOn) {
  const int goOn[] = {kIdOk, kIdOk, kIdYes, kIdYes, kIdRetry};
  for (std::size_t k = 0; k < std::size(kSets); ++k) {
    const SetCase& c = kSets[k];
    SCOPED_TRACE(c.name);
    MessageBoxRequest request{"Write to the PLC anyway?", "Backup", c.buttons};
    EXPECT_EQ(GoOnAnswer(request), goOn[k]);
    request.operatorOnly = true;
    EXPECT_EQ(GoOnAnswer(request), c.safe);
  }
}

// Enter on a desktop presses the first button, but the safe one on a box only an operator
// may answer (a write without a way back).
TEST(MessageBoxAnswers, DefaultAnswerIsTheSafeOneWhereOnlyAnOperatorMayGoOn) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    MessageBoxRequest request{"Write to the PLC anyway?", "Backup", c.buttons};
    EXPECT_EQ(DefaultAnswer(request), ButtonsOf(c.buttons).front().result);
    request.operatorOnly = true;
    EXPECT_EQ(DefaultAnswer(request), c.safe);
  }
}

TEST(MessageBoxAnswers, CloseAnswer) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CloseAnswer(c.buttons), c.close);
  }
}

struct ExtensionCase {
  std::string path;
  std::string extension;
  std::string chosen;
};

const ExtensionCase kExtensionCases[] = {
    {"x", "cod", "x.cod"},
    {"x.", "cod", "x.cod"},
    {"x.COD", "cod", "x.COD"},
    {"/tmp/x.UPD", "cod", "/tmp/x.UPD"},
    {"dir.d/x", "cod", "dir.d/x.cod"},
    {"dir.d/x.", "cod", "dir.d/x.cod"},
    {"a/", "cod", "a/"},
    {".hidden", "cod", ".hidden"},
    {"dir/.hidden", "cod", "dir/.hidden"},
    {"x", "", "x"},
    {"", "cod", ""},
};

TEST(MessageBoxAnswers, WithDefaultExtension) {
  for (const ExtensionCase& c : kExtensionCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.chosen);
  }
}

}  // namespace
}  // namespace velunor
