// The questions that do not wait, on the scripted platform: each answers
// from its script before the call returns, and a chooser calls back only
// when a file was chosen.
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless.h"
#include "common/layers.h"

namespace {

using platform::Answer;
using platform::Buttons;

class Asking : public ::testing::Test {
 protected:
  void SetUp() override { platform::headless::reset(); }
  void TearDown() override { platform::headless::reset(); }
};

TEST_F(Asking, QuestionsAnswerFromTheScriptAtOnce) {
  platform::headless::scriptAnswers({Answer::No});
  std::optional<Answer> first, second, shown;
  platform::ask(platform::mainWindow(), u"Abandon?", u"New Game", Buttons::YesNo,
            [&](Answer a) { first = a; });
  platform::ask(platform::mainWindow(), u"Abandon?", u"New Game", Buttons::YesNo,
            [&](Answer a) { second = a; });
  platform::ask(platform::mainWindow(), u"Note", u"Help", Buttons::Close, [&](Answer a) { shown = a; });
  // Nothing follows a box without an answer to wait for.
  platform::ask(platform::mainWindow(), u"Said", u"Error", Buttons::Ok);
  EXPECT_EQ(first, Answer::No);
  EXPECT_EQ(second, Answer::Yes);  // the script has run out
  EXPECT_EQ(shown, Answer::Ok);
  ASSERT_EQ(platform::headless::messages().size(), 4u);
  EXPECT_EQ(platform::headless::messages()[3].caption, u"Error");
}

TEST_F(Asking, ChoicesOutOfRangeCountAsTheLast) {
  struct Case {
    int scripted;
    int answered;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scripted);
    platform::headless::scriptChoices({c.scripted});
    int answered = -99;
    platform::askChoice(platform::mainWindow(), u"How much?", u"Resign", {u"One", u"Two", u"Cancel"},
                    [&](int pick) { answered = pick; });
    EXPECT_EQ(answered, c.answered);
  }
}

TEST_F(Asking, ChoosersCallBackOnlyWithAFile) {
  platform::headless::scriptFileDialogs({"/tmp/a.nvr", "", "/tmp/b.pos"});
  std::vector<std::string> chosen;
  auto keep = [&](const std::string& path) { chosen.push_back(path); };
  platform::chooseFileToOpen(platform::mainWindow(), "Nuvra games|*.nvr", "Open", keep);
  platform::chooseFileToSave(platform::mainWindow(), "Nuvra games|*.nvr", "Save", keep);  // cancelled
  platform::chooseFileToSave(platform::mainWindow(), "Position|*.pos", "Export", keep);
  platform::chooseFileToOpen(platform::mainWindow(), "Nuvra games|*.nvr", "Open", keep);  // none left
  EXPECT_EQ(chosen, (std::vector<std::string>{"/tmp/a.nvr", "/tmp/b.pos"}));
}

TEST_F(Asking, AFormHandsBackItsFieldsOnceClosed) {
  platform::Form form;
  form.dialogId = 1;
  platform::FormField name;
  name.id = 7;
  name.kind = platform::FieldKind::Text;
  name.maxChars = 3;
  form.fields = {name};
  form.softKeys = {{2, u"Save"}};
  platform::headless::scriptForms(
      {{{platform::headless::FormStep::Type, 7, false, u"abcdef"}, {platform::headless::FormStep::Press, 2, false, u""}}});
  std::vector<int> commands;
  std::optional<std::u16string> typed;
  platform::openForm(
      platform::mainWindow(), form,
      [&](platform::Owner, int command, platform::Form&) {
        commands.push_back(command);
        return command == 2;
      },
      [&](const platform::Form& closed) { typed = closed.fields.at(0).text; });
  EXPECT_EQ(commands, std::vector<int>{2});
  EXPECT_EQ(typed, u"abc");
}

}  // namespace
