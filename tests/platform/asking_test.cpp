// The questions that do not wait, on the scripted platform: each answers
// from its script before the call returns, and a chooser calls back only
// when a file was chosen.
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless.h"

namespace {

using host::Answer;
using host::Buttons;

class Asking : public ::testing::Test {
 protected:
  void SetUp() override { host::headless::reset(); }
  void TearDown() override { host::headless::reset(); }
};

TEST_F(Asking, QuestionsAnswerFromTheScriptAtOnce) {
  host::headless::scriptAnswers({Answer::No});
  std::optional<Answer> first, second, shown;
  host::ask(host::mainWindow(), u"Abandon?", u"New Game", Buttons::YesNo,
            [&](Answer a) { first = a; });
  host::ask(host::mainWindow(), u"Abandon?", u"New Game", Buttons::YesNo,
            [&](Answer a) { second = a; });
  host::ask(host::mainWindow(), u"Note", u"Help", Buttons::Close, [&](Answer a) { shown = a; });
  // Nothing follows a box without an answer to wait for.
  host::ask(host::mainWindow(), u"Said", u"Error", Buttons::Ok);
  EXPECT_EQ(first, Answer::No);
  EXPECT_EQ(second, Answer::Yes);  // the script has run out
  EXPECT_EQ(shown, Answer::Ok);
  ASSERT_EQ(host::headless::messages().size(), 4u);
  EXPECT_EQ(host::headless::messages()[3].caption, u"Error");
}

TEST_F(Asking, ChoicesOutOfRangeCountAsTheLast) {
  struct Case {
    int scripted;
    int answered;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scripted);
    host::headless::scriptChoices({c.scripted});
    int answered = -99;
    host::askChoice(host::mainWindow(), u"How much?", u"Resign", {u"One", u"Two", u"Cancel"},
                    [&](int pick) { answered = pick; });
    EXPECT_EQ(answered, c.answered);
  }
}

TEST_F(Asking, ChoosersCallBackOnlyWithAFile) {
  host::headless::scriptFileDialogs({"/tmp/a.nvr", "", "/tmp/b.pos"});
  std::vector<std::string> chosen;
  auto keep = [&](const std::string& path) { chosen.push_back(path); };
  host::chooseFileToOpen(host::mainWindow(), "Nuvra games|*.nvr", "Open", keep);
  host::chooseFileToSave(host::mainWindow(), "Nuvra games|*.nvr", "Save", keep);  // cancelled
  host::chooseFileToSave(host::mainWindow(), "Position|*.pos", "Export", keep);
  host::chooseFileToOpen(host::mainWindow(), "Nuvra games|*.nvr", "Open", keep);  // none left
  EXPECT_EQ(chosen, (std::vector<std::string>{"/tmp/a.nvr", "/tmp/b.pos"}));
}

TEST_F(Asking, AFormHandsBackItsFieldsOnceClosed) {
  host::Form form;
  form.dialogId = 1;
  host::FormField name;
  name.id = 7;
  name.kind = host::FieldKind::Text;
  name.maxChars = 3;
  form.fields = {name};
  form.softKeys = {{2, u"Save"}};
  host::headless::scriptForms(
      {{{host::headless::FormStep::Type, 7, false, u"abcdef"}, {host::headless::FormStep::Press, 2, false, u""}}});
  std::vector<int> commands;
  std::optional<std::u16string> typed;
  host::openForm(
      host::mainWindow(), form,
      [&](host::Owner, int command, host::Form&) {
        commands.push_back(command);
        return command == 2;
      },
      [&](const host::Form& closed) { typed = closed.fields.at(0).text; });
  EXPECT_EQ(commands, std::vector<int>{2});
  EXPECT_EQ(typed, u"abc");
}

}  // namespace
