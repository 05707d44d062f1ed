// Commands, menus and the option dialogs, answered through scripted forms.
#include <algorithm>
#include <cstring>

#include "core/rules/unicode.h"
#include "app/view/board_view.h"
#include "app/view/layout.h"
#include "app/session/storage.h"
#include "platform/settings.h"
#include "core/robot/robot.h"
#include "core/robot/test_support.h"
#include "fixture.h"
#include "app/input/input.h"
#include "app/input/prompts.h"
#include "app/shell/commands.h"
#include "common/layers.h"

using namespace shelltest;

namespace {

class Commands : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    ASSERT_EQ(start({{press(CmdNewGame)}}), 0);
    humansOnly();
    platform::headless::reset();
  }

  // Runs a command of the main window with the steps of the forms it opens.
  bool command(int id, const std::vector<std::vector<FormStep>>& forms = {}) {
    platform::headless::scriptForms(forms);
    bool handled = mainWindowCommand(game, id);
    waitForWorkers(game);
    return handled;
  }

  // The options as the file holds them, read back into the game.
  void reloadOptions() {
    GameLock lock(game);
    loadOptions(game, viewOptions);
  }

  // Side `side` on roll in the starting position, both players human.
  void onRoll(int side) {
    GameLock lock(game);
    setStartPosition(game.match.current, false);
    setSideToMove(game.match.current, side);
    game.match.openingRoll = 0;
    game.match.state = StateNoGame;
    enterState(game, side == 0 ? StateOnRoll0 : StateOnRoll1);
  }
};

TEST_F(Commands, UnknownCommandsAreLeftToTheWindow) {
  EXPECT_FALSE(command(4242));
  EXPECT_FALSE(handleCommand(game, platform::mainWindow(), 40001));
}

TEST_F(Commands, PlayOutLastsUntilTheNextMenuCommand) {
  struct Case {
    const char* what;
    int command;
  };
  const Case cases[] = {
      {"Scores", CmdScores}, {"Help", CmdHelp}, {"Game list", CmdGame}, {"Rules", CmdRules},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      GameLock lock(game);
      game.match.options.robot[0] = 1;  // P2 the robot, P1 the human
      game.match.options.robot[1] = 0;
      // No game running, so that no robot starts to play it out.
      game.match.state = StateNoGame;
    }
    platform::headless::reset();
    ASSERT_TRUE(command(CmdPlayOut));
    EXPECT_TRUE(game.match.options.robot[0] && game.match.options.robot[1]);
    EXPECT_EQ(platform::headless::leftSoftKeyLabel(), u"Stop");
    command(c.command);
    EXPECT_EQ(game.match.options.robot[0], 1);
    EXPECT_EQ(game.match.options.robot[1], 0);
  }
}

TEST_F(Commands, ResignOffersTheThreeStakesAtTheCubeValue) {
  struct Case {
    const char* what;
    int cube;
    bool jacoby;
    std::vector<std::u16string> choices;
  };
  const Case cases[] = {
      {"centred cube, Jacoby: gammons do not count", 0, true, {u"Single game, 1 point", u"Cancel"}},
      {"centred cube",
       0,
       false,
       {u"Single game, 1 point", u"Gammon, 2 points", u"Backgammon, 3 points", u"Cancel"}},
      {"cube at 2",
       2,
       false,
       {u"Single game, 2 points", u"Gammon, 4 points", u"Backgammon, 6 points", u"Cancel"}},
      {"cube at 4 owned by the resigner",
       -4,
       false,
       {u"Single game, 4 points", u"Gammon, 8 points", u"Backgammon, 12 points", u"Cancel"}},
  };
  for (const Case& c : cases) {
    const int stakes = static_cast<int>(c.choices.size()) - 1;
    // Every stake, then Cancel; the other player (a person here) is asked
    // and says yes, or no to the first stake.
    for (int pick = 0; pick <= stakes; ++pick) {
      for (platform::Answer answer : {platform::Answer::Yes, platform::Answer::No}) {
        if (answer == platform::Answer::No && pick != 0) continue;
        SCOPED_TRACE(testing::Message() << c.what << ", choice " << pick
                                        << (answer == platform::Answer::No ? ", refused" : ""));
        onRoll(1);
        {
          GameLock lock(game);
          game.match.matchLength = 0;
          game.match.options.cubeInUse = 1;
          game.match.options.jacobyRule = c.jacoby;
          game.match.current.cube = c.cube;
          game.match.scores[0] = game.match.scores[1] = 0;
        }
        platform::headless::reset();
        platform::headless::scriptChoices({pick, 1});  // then Close the game-over box
        platform::headless::scriptAnswers({answer});
        ASSERT_TRUE(command(CmdResign));
        auto msgs = messages();
        ASSERT_FALSE(msgs.empty());
        EXPECT_EQ(msgs[0].text, u"Resign to Nuvra: how much do you concede?");
        EXPECT_EQ(msgs[0].caption, u"Resign");
        EXPECT_EQ(msgs[0].choices, c.choices);
        const bool conceded = pick < stakes && answer == platform::Answer::Yes;
        const int value = c.cube == 0 ? 1 : (c.cube < 0 ? -c.cube : c.cube);
        EXPECT_EQ(game.match.scores[0], conceded ? value * (pick + 1) : 0);
        EXPECT_EQ(game.match.scores[1], 0);
        if (pick < stakes) {
          ASSERT_GE(msgs.size(), 2u);
          EXPECT_EQ(msgs[1].buttons, platform::Buttons::YesNo);
          EXPECT_EQ(msgs[1].text.find(u"User offers to resign"), 0u);
        }
        EXPECT_EQ(game.match.state == StateNoGame, conceded);
      }
    }
  }
}

TEST_F(Commands, TheRobotAcceptsOrDeclinesAResignation) {
  // The robot expects to win a gammon 60% of the time: it declines a
  // single game and takes the gammon.
  const auto contact = game.robot.evaluator.contactNet;
  const auto race = game.robot.evaluator.raceNet;
  robot_test::setFixedOutputs(game.robot.evaluator, {0.05, 0, 0, 0.6, 0});
  struct Case {
    int pick;
    bool accepted;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.pick);
    onRoll(1);
    {
      GameLock lock(game);
      game.match.options.robot[0] = game.match.options.savedRobot[0] = 1;
      game.match.matchLength = 0;
      game.match.options.jacobyRule = 0;
      game.match.scores[0] = game.match.scores[1] = 0;
    }
    platform::headless::reset();
    platform::headless::scriptChoices({c.pick, 1});
    ASSERT_TRUE(command(CmdResign));
    auto msgs = messages();
    ASSERT_EQ(msgs.size(), 2u);
    if (c.accepted) {
      EXPECT_EQ(msgs[1].caption, u"Game over");
      EXPECT_EQ(msgs[1].text.find(u"User resigns.\nNuvra wins 2 points."), 0u);
      EXPECT_EQ(game.match.scores[0], 2);
    } else {
      EXPECT_EQ(msgs[1].text, u"Nuvra declines a single game (1 point) and plays on.");
      EXPECT_EQ(game.match.state, StateOnRoll1);
      EXPECT_EQ(game.match.scores[0], 0);
    }
  }
  game.robot.evaluator.contactNet = contact;
  game.robot.evaluator.raceNet = race;
  prepareNets(game.robot.evaluator);
}

TEST_F(Commands, ResignWithoutAGameAsksNothing) {
  {
    GameLock lock(game);
    game.match.state = StateNoGame;
  }
  ASSERT_TRUE(command(CmdResign));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(game.match.scores[0] + game.match.scores[1], 0);
}

TEST_F(Commands, PlayersDialog) {
  {
    GameLock lock(game);
    setWideText(game.match.options.name[1], u"Ann");
    setWideText(game.match.options.name[0], u"Bob");
    game.match.options.robotSkill = 5;
  }
  ASSERT_TRUE(command(CmdPlayers, {{press(CmdCancel)}}));
  auto form = platform::headless::shownForms().at(0);
  EXPECT_EQ(form.dialogId, DialogPlayers);
  EXPECT_FALSE(form.keepBackKey);
  EXPECT_EQ(platform::findField(form, 1018)->text, u"Ann");
  EXPECT_EQ(platform::findField(form, 1019)->text, u"Bob");
  EXPECT_EQ(platform::findField(form, 1020)->text, u"5");
  EXPECT_EQ(platform::findField(form, 1018)->maxChars, 8);

  struct Case {
    const char* what;
    std::vector<FormStep> steps;
    const char16_t* p1;
    const char16_t* p2;
    int skill;
    bool error;
  };
  const Case cases[] = {
      {"empty name keeps the old one", {type(1018, u""), type(1019, u"Cy"), press(CmdSave)},
       u"Ann", u"Cy", 5, false},
      {"long name is cut to 8", {type(1018, u"Maximilian"), press(CmdSave)}, u"Maximili",
       u"Bob", 5, false},
      {"no half of a wide character",
       {type(1019, u"Abcdefg\U0001F600"), press(CmdSave)}, u"Ann", u"Abcdefg", 5, false},
      {"skill digit", {type(1020, u"3"), press(CmdSave)}, u"Ann", u"Bob", 3, false},
      {"skill not a digit", {type(1020, u"x"), press(CmdSave)}, u"Ann", u"Bob", 5, false},
      {"both robots",
       {tick(1017, true), tick(1021, true), type(1018, u"Zed"), press(CmdSave), press(CmdCancel)},
       u"Ann", u"Bob", 5, true},
      {"cancel", {type(1018, u"Zed"), press(CmdCancel)}, u"Ann", u"Bob", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      GameLock lock(game);
      setWideText(game.match.options.name[1], u"Ann");
      setWideText(game.match.options.name[0], u"Bob");
      game.match.options.robotSkill = 5;
      game.robot.evaluator.noise = noiseForSkill(5);
      game.match.options.robot[0] = game.match.options.robot[1] = 0;
    }
    platform::headless::reset();
    ASSERT_TRUE(command(CmdPlayers, {c.steps}));
    EXPECT_EQ(std::u16string(game.match.options.name[1]), c.p1);
    EXPECT_EQ(std::u16string(game.match.options.name[0]), c.p2);
    EXPECT_EQ(game.match.options.robotSkill, c.skill);
    EXPECT_EQ(game.robot.evaluator.noise, noiseForSkill(c.skill));
    EXPECT_EQ(shown(u"Can't make both players robots."), c.error);
    if (c.error) {
      EXPECT_EQ(game.match.options.robot[0] + game.match.options.robot[1], 0);
    }
  }

  // What was saved survives a restart.
  {
    GameLock lock(game);
    setWideText(game.match.options.name[1], u"Nobody");
  }
  reloadOptions();
  EXPECT_EQ(std::u16string(game.match.options.name[1]), u"Ann");
}

// Expert is skill 9 in the options file and a desktop setting of its own;
// both survive a restart, and leaving it keeps the skill typed.
TEST_F(Commands, PlayersOffersExpertAboveSkillNine) {
  {
    GameLock lock(game);
    game.match.options.robotSkill = 4;
  }
  ASSERT_TRUE(command(CmdPlayers, {{tick(1049, true), type(1020, u"2"), press(CmdSave)}}));
  EXPECT_EQ(game.match.options.robotSkill, 9);
  EXPECT_EQ(game.robot.evaluator.noise, 0);
  EXPECT_EQ(robotLevel(game.robot, game.match), ExpertLevel);
  // A restart reads the options file and the settings file afresh.
  onDestroy(game);
  platform::reloadDesktopSettings();
  ASSERT_EQ(start({{press(CmdNewGame)}}), 0);
  humansOnly();
  EXPECT_EQ(game.match.options.robotSkill, 9);
  EXPECT_EQ(robotLevel(game.robot, game.match), ExpertLevel);
  platform::headless::reset();
  ASSERT_TRUE(command(CmdPlayers, {{press(CmdCancel)}}));
  EXPECT_TRUE(platform::findField(platform::headless::shownForms().at(0), 1049)->checked);

  platform::headless::reset();
  ASSERT_TRUE(command(CmdPlayers, {{tick(1049, false), type(1020, u"7"), press(CmdSave)}}));
  EXPECT_EQ(game.match.options.robotSkill, 7);
  EXPECT_EQ(robotLevel(game.robot, game.match), 7);
  platform::reloadDesktopSettings();
  EXPECT_FALSE(platform::desktopSettings().robotExpert);
}

TEST_F(Commands, HandingTheMoverToTheRobotTakesBackItsPartialMove) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    onRoll(side);
    Position original;
    {
      GameLock lock(game);
      enterState(game, side == 0 ? StateMoving0 : StateMoving1);
      original = game.match.current;
      // Play the first checker that can move.
      for (int from = 0; from <= 25 && game.match.moveStep == 0; ++from) {
        if (isLegalMove(game.match.current, from, game.match.current.dice[0])) {
          applyMove(game.match.current, from, game.match.current.dice[0]);
          game.match.moveStep = 1;
        }
      }
      ASSERT_EQ(game.match.moveStep, 1);
    }
    const int box = side == 1 ? 1017 : 1021;
    platform::headless::scriptForms({{tick(box, true), press(CmdSave)}});
    {
      // Holding the game keeps the robot from playing while we look.
      GameLock lock(game);
      ASSERT_TRUE(mainWindowCommand(game, CmdPlayers));
      EXPECT_EQ(game.match.state, StateThinking);
      EXPECT_EQ(std::memcmp(game.match.turnStart.points, original.points, sizeof original.points), 0);
      EXPECT_EQ(game.match.current.dice[0], original.dice[0]);
      EXPECT_EQ(game.match.current.dice[1], original.dice[1]);
    }
    waitForWorkers(game);
    GameLock lock(game);
    game.match.options.robot[side] = 0;
  }
}

TEST_F(Commands, NewMatchDialog) {
  struct Case {
    const char* what;
    std::vector<FormStep> steps;
    bool started;
    int length;
  };
  const Case cases[] = {
      {"money play", {type(1038, u"0"), press(CmdSave)}, true, 0},
      {"seven points", {type(1038, u"7"), press(CmdSave)}, true, 7},
      {"three digits can't be typed", {type(1038, u"123"), press(CmdSave)}, true, 12},
      {"empty", {type(1038, u""), press(CmdSave)}, false, 0},
      {"help then cancel", {press(CmdDialogHelp), type(1038, u"9"), press(CmdCancel)}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      GameLock lock(game);
      game.match.newMatchLength = 5;
      game.match.matchLength = 3;
      game.match.state = StateNoGame;
    }
    platform::headless::reset();
    ASSERT_TRUE(command(CmdNewMatch, {c.steps}));
    auto form = platform::headless::shownForms().at(0);
    EXPECT_EQ(platform::findField(form, 1038)->text, u"5");
    EXPECT_EQ(form.softKeys.at(0).label, u"Begin");
    EXPECT_EQ(game.match.state != StateNoGame, c.started);
    if (c.started) {
      EXPECT_EQ(game.match.matchLength, c.length);
      EXPECT_EQ(game.match.newMatchLength, c.length);
      EXPECT_EQ(game.match.scores[0] + game.match.scores[1], 0);
      // The length offered next time is kept in the options file.
      {
        GameLock lock(game);
        game.match.newMatchLength = 1;
      }
      reloadOptions();
      EXPECT_EQ(game.match.newMatchLength, c.length);
    } else {
      EXPECT_EQ(game.match.matchLength, 3);
    }
  }
  EXPECT_TRUE(shown(u"Enter the match target. Go to \"Rules\" to set Doubling Cube usage."));
}

TEST_F(Commands, CheckBoxDialogsSaveCancelAndHelp) {
  struct Case {
    const char* what;
    int command;
    std::vector<int> boxes;
    std::uint8_t* (*option)(Session&);  // the option behind the first box
    const char16_t* helpStart;
  };
  const Case cases[] = {
      {"General", CmdGeneral, {1010, 1011, 1012, 1013, 1014, 1016, 1040, 1039},
       [](Session&) { return &viewOptions.vertical; }, u"\"Clockwise\" = P1 moves clockwise."},
      {"Speed-Ups", CmdSpeedUps, {1027, 1028, 1029}, [](Session& game) { return &game.match.options.autoRoll; },
       u"\"Auto-roll\" rolls the dice"},
      {"Rules", CmdRules, {1030, 1031, 1032, 1033}, [](Session& game) { return &game.match.options.nackgammon; },
       u"\"Doubling cube\" sets whether"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FormStep> clearAll, setAll;
    for (int id : c.boxes) {
      clearAll.push_back(tick(id, false));
      setAll.push_back(tick(id, true));
    }
    clearAll.push_back(press(CmdSave));
    setAll.push_back(press(CmdDialogHelp));
    setAll.push_back(press(CmdSave));

    ASSERT_TRUE(command(c.command, {clearAll}));
    EXPECT_EQ(*c.option(game), 0);

    // Cancel keeps what was there.
    std::vector<FormStep> cancelled = setAll;
    cancelled.back() = press(CmdCancel);
    platform::headless::reset();
    ASSERT_TRUE(command(c.command, {cancelled}));
    EXPECT_EQ(*c.option(game), 0);
    // Help explains and leaves the dialog open.
    auto msgs = messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].caption, u"Help");
    EXPECT_EQ(msgs[0].text.rfind(c.helpStart, 0), 0u);

    ASSERT_TRUE(command(c.command, {setAll}));
    EXPECT_EQ(*c.option(game), 1);
    auto form = platform::headless::shownForms().back();
    for (int id : c.boxes) EXPECT_FALSE(platform::findField(form, id)->checked) << id;

    // Saved to the options file.
    *c.option(game) = 0;
    reloadOptions();
    EXPECT_EQ(*c.option(game), 1);
  }
}

TEST_F(Commands, GeneralShowsTheDataFolder) {
  ASSERT_TRUE(command(CmdGeneral, {{press(CmdCancel)}}));
  auto form = platform::headless::shownForms().at(0);
  auto* folder = platform::findField(form, 1048);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->readOnly);
  EXPECT_EQ(folder->text, toWide(dataFolder_));
}

TEST_F(Commands, ColourSchemeIsShownAtOnceAndKept) {
  for (int scheme : {1024, 1026, 1022}) {
    SCOPED_TRACE(scheme);
    platform::headless::reset();
    ASSERT_TRUE(command(scheme));
    EXPECT_EQ(viewOptions.colourScheme, scheme);
    EXPECT_GT(platform::headless::repaintCount(), 0);
    viewOptions.colourScheme = 1023;
    reloadOptions();
    EXPECT_EQ(viewOptions.colourScheme, scheme);
  }
}

TEST_F(Commands, ButtonListsCloseAfterTheirCommand) {
  // Settings -> General -> Save: the list closes when General does.
  ASSERT_TRUE(command(CmdSettings, {{press(CmdGeneral)}, {press(CmdSave)}}));
  auto forms = platform::headless::shownForms();
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].dialogId, DialogSettings);
  EXPECT_EQ(forms[1].dialogId, DialogGeneral);

  // Game -> Pip Count: the report, then the list is gone.
  platform::headless::reset();
  ASSERT_TRUE(command(CmdGame, {{press(CmdPipCount), press(CmdScores)}}));
  auto msgs = messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].caption, u"Pip Count");

  // Each list has its five buttons in order.
  struct Case {
    int dialog;
    int first;
    const char16_t* last;
  };
  const Case lists[] = {{DialogGame, 1000, u"Play Out"},
                        {DialogSettings, 1005, u"Rules"},
                        {DialogColours, 1022, u"Pinks"},
                        {DialogFile, 1034, u"Export Position"}};
  for (const Case& c : lists) {
    SCOPED_TRACE(c.dialog);
    auto f = buttonListForm(c.dialog);
    ASSERT_EQ(f.fields.size(), 5u);
    EXPECT_EQ(f.fields[0].id, c.first);
    EXPECT_EQ(f.fields[4].label, c.last);
    EXPECT_EQ(f.softKeys.at(0).command, CmdCancel);
  }
}

TEST_F(Commands, TheLeftSoftKeysActionsEachHaveTheirOwnCommand) {
  const int actions[] = {CmdDouble, CmdSwitch, CmdUndo, CmdPass, CmdStop};
  struct Case {
    const char* what;
    void (*setUp)(Session&);
    int enabled;  // the one action that can be used, 0 for none
  };
  const Case cases[] = {
      {"on roll with the cube", [](Session&) {}, CmdDouble},
      {"rolled 3 and 1",
       [](Session& game) {
         GameLock lock(game);
         game.match.current.dice[0] = -3;
         game.match.current.dice[1] = -1;
         game.match.state = StateMoving1;
         game.match.moveStep = 0;
       },
       CmdSwitch},
      {"rolled a double",
       [](Session& game) {
         GameLock lock(game);
         game.match.current.dice[0] = game.match.current.dice[1] = -2;
         game.match.state = StateMoving1;
         game.match.moveStep = 0;
       },
       0},
      {"a checker moved",
       [](Session& game) {
         GameLock lock(game);
         game.match.current.dice[0] = -3;
         game.match.current.dice[1] = -1;
         game.match.state = StateMoving1;
         game.match.moveStep = 0;
         copyPositionForSide(game.match.turnStart, game.match.current);
         game.caret = 1;
         onKey(game, 0x0D);
       },
       CmdUndo},
      {"doubled", [](Session& game) { mainWindowCommand(game, CmdDouble); }, CmdPass},
      {"Play Out", [](Session& game) {
         GameLock lock(game);
         game.match.options.savedRobot[0] = game.match.options.savedRobot[1] = 0;
         game.match.options.robot[0] = game.match.options.robot[1] = 1;
       },
       CmdStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    humansOnly();
    game.match.options.cubeInUse = 1;
    onRoll(1);
    c.setUp(game);
    for (int action : actions) EXPECT_EQ(commandEnabled(game, action), action == c.enabled) << action;
    // A command whose action is not the key's does nothing.
    for (int action : actions) {
      if (action == c.enabled) continue;
      const Position before = game.match.current;
      const int state = game.match.state, step = game.match.moveStep;
      ASSERT_TRUE(command(action));
      EXPECT_EQ(game.match.state, state) << action;
      EXPECT_EQ(game.match.moveStep, step) << action;
      EXPECT_EQ(std::memcmp(&game.match.current, &before, sizeof before), 0) << action;
    }
  }

  // Each command does what the key does.
  humansOnly();
  game.match.options.cubeInUse = 1;
  onRoll(1);
  ASSERT_TRUE(command(CmdDouble));
  EXPECT_EQ(game.match.state, StateDoubled1);
  ASSERT_TRUE(command(CmdPass));
  EXPECT_EQ(game.match.scores[1], 1);
  onRoll(1);
  {
    GameLock lock(game);
    game.match.current.dice[0] = -3;
    game.match.current.dice[1] = -1;
    game.match.state = StateMoving1;
    game.match.moveStep = 0;
  }
  ASSERT_TRUE(command(CmdSwitch));
  EXPECT_EQ(game.match.current.dice[0], -1);
}

TEST_F(Commands, TheColourSchemeInUseIsChecked) {
  for (int scheme = CmdClassic; scheme <= CmdPinks; ++scheme) {
    ASSERT_TRUE(command(scheme));
    for (int other = CmdClassic; other <= CmdPinks; ++other)
      EXPECT_EQ(commandChecked(game, other), other == scheme) << scheme << " " << other;
  }
  EXPECT_FALSE(commandChecked(game, CmdNewGame));
  EXPECT_TRUE(commandEnabled(game, CmdNewGame));
}

TEST_F(Commands, ReplacingAGameInProgressAsksFirst) {
  // A game file to load, saved from a game under way.
  onRoll(0);
  const std::string file = root_ + "/other.nvr";
  platform::headless::scriptFileDialogs({file});
  ASSERT_TRUE(command(CmdSaveGame));

  struct Case {
    const char* what;
    int command;
    bool openingRoll;  // the game is at its very start
    platform::Answer answer;
    bool asked, replaced;
  };
  const Case cases[] = {
      {"New Game, no", CmdNewGame, false, platform::Answer::No, true, false},
      {"New Game, yes", CmdNewGame, false, platform::Answer::Yes, true, true},
      {"New Match, no", CmdNewMatch, false, platform::Answer::No, true, false},
      {"New Match, yes", CmdNewMatch, false, platform::Answer::Yes, true, true},
      {"Load Game, no", CmdLoadGame, false, platform::Answer::No, true, false},
      {"Load Game, yes", CmdLoadGame, false, platform::Answer::Yes, true, true},
      // A game in its first turn is a game too: the robot may have moved.
      {"New Game at the opening roll", CmdNewGame, true, platform::Answer::No, true, false},
      {"New Match at the opening roll", CmdNewMatch, true, platform::Answer::No, true, false},
      {"Load Game at the opening roll", CmdLoadGame, true, platform::Answer::No, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    onRoll(1);
    {
      GameLock lock(game);
      // Side 1 has moved a checker and plays a 4-point match at 1 : 2.
      game.match.current.points[1] = -1;
      game.match.current.points[2] = -1;
      game.match.matchLength = 4;
      game.match.scores[1] = 1;
      game.match.scores[0] = 2;
      game.match.openingRoll = c.openingRoll;
    }
    const Position before = game.match.current;
    platform::headless::reset();
    platform::headless::scriptAnswers({c.answer});
    platform::headless::scriptFileDialogs({file});
    // New Match's dialog begins a 3-point match when it opens.
    ASSERT_TRUE(command(c.command, {{type(1038, u"3"), press(CmdSave)}}));
    const auto m = messages();
    const bool asked = !m.empty() && m[0].text == u"Abandon the game in progress?";
    EXPECT_EQ(asked, c.asked);
    if (asked) {
      EXPECT_EQ(m[0].buttons, platform::Buttons::YesNo);
    }
    const bool kept = game.match.matchLength == 4 && game.match.scores[1] == 1 &&
                      std::memcmp(game.match.current.points, before.points, sizeof before.points) == 0;
    EXPECT_EQ(kept, !c.replaced);
    EXPECT_EQ(game.match.state != StateOnRoll1, c.replaced);
  }
}

TEST_F(Commands, SaveAndLoadGame) {
  onRoll(0);
  {
    GameLock lock(game);
    // One of side 0's back checkers has moved up.
    game.match.current.points[24] = 1;
    game.match.current.points[21] = 1;
  }
  const Position saved = game.match.current;
  const std::string path = root_ + "/mine.nvr";

  platform::headless::scriptFileDialogs({""});
  ASSERT_TRUE(command(CmdSaveGame));
  EXPECT_TRUE(readWhole(path).empty());

  platform::headless::scriptFileDialogs({path});
  ASSERT_TRUE(command(CmdSaveGame));
  EXPECT_EQ(readWhole(path).size(), 96u);

  onRoll(1);
  platform::headless::scriptFileDialogs({""});
  ASSERT_TRUE(command(CmdLoadGame));
  EXPECT_EQ(game.match.current.side, 1);  // cancelled: nothing replaced

  platform::headless::scriptFileDialogs({path});
  ASSERT_TRUE(command(CmdLoadGame));
  EXPECT_EQ(game.match.state, StateOnRoll0);
  EXPECT_EQ(std::memcmp(game.match.current.points, saved.points, sizeof saved.points), 0);
}

TEST_F(Commands, PlayersDialogSaysWhoIsWhoOnTheDesktop) {
  struct Case {
    const char* what;
    bool keypad;
    int scheme;
    bool p1Robot, p2Robot;
    std::vector<std::u16string> intro;  // the labels before "Robots"
  };
  const Case cases[] = {
      {"against the robot", false, 1022, false, true,
       {u"P1 plays the red checkers, P2 the yellow ones.",
        u"You are P1, Ann; the robot is P2, Bob."}},
      {"the robot as P1, in wood", false, 1024, true, false,
       {u"P1 plays the cream checkers, P2 the brown ones.",
        u"You are P2, Bob; the robot is P1, Ann."}},
      {"two players, in blues", false, 1025, false, false,
       {u"P1 plays the blue checkers, P2 the white ones.",
        u"Two players at this screen: P1 is Ann, P2 is Bob."}},
      {"the phone keeps its dialog", true, 1022, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      GameLock lock(game);
      setWideText(game.match.options.name[1], u"Ann");
      setWideText(game.match.options.name[0], u"Bob");
      game.match.options.robot[1] = c.p1Robot;
      game.match.options.robot[0] = c.p2Robot;
      viewOptions.colourScheme = static_cast<std::uint16_t>(c.scheme);
    }
    platform::headless::reset();
    platform::headless::setKeypadDevice(c.keypad);
    ASSERT_TRUE(command(CmdPlayers, {{press(CmdCancel)}}));
    const auto form = platform::headless::shownForms().at(0);
    std::vector<std::u16string> intro;
    for (const auto& f : form.fields) {
      if (f.label == u"Robots") break;
      intro.push_back(f.label);
    }
    EXPECT_EQ(intro, c.intro);
    // The fields the dialog reads are the same on both kinds.
    EXPECT_NE(platform::findField(const_cast<platform::Form&>(form), 1018), nullptr);
    EXPECT_NE(platform::findField(const_cast<platform::Form&>(form), 1020), nullptr);
  }
  platform::headless::setKeypadDevice(false);
}

TEST_F(Commands, AboutShowsPictureAndText) {
  for (bool keypad : {true, false}) {
    platform::headless::reset();
    platform::headless::setKeypadDevice(keypad);
    ASSERT_TRUE(command(CmdAbout, {{press(CmdCancel)}}));
    const auto form = platform::headless::shownForms().at(0);
    ASSERT_EQ(form.softKeys.size(), 1u);
    EXPECT_EQ(form.softKeys[0].command, CmdCancel);
    EXPECT_EQ(form.softKeys[0].label, keypad ? u"Cancel" : u"Close");
  }
  platform::headless::setKeypadDevice(false);
  platform::headless::reset();
  ASSERT_TRUE(command(CmdAbout, {{press(CmdCancel)}}));
  auto form = platform::headless::shownForms().at(0);
  EXPECT_EQ(form.dialogId, DialogAbout);
  auto* picture = platform::findField(form, 1041);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->kind, platform::FieldKind::Picture);
  auto* text = platform::findField(form, 1042);
  ASSERT_NE(text, nullptr);
  // The build's version, the licence, and where the guide is.
  EXPECT_EQ(text->label.find(u"Nuvra " + toWide(NUVRA_VERSION) + u"\n"), 0u) << toUtf8(text->label);
  EXPECT_NE(text->label.find(u"GPL-3.0-or-later"), std::u16string::npos);
  EXPECT_NE(text->label.find(u"User Guide (Shift+F1)"), std::u16string::npos);
}

TEST_F(Commands, TheUserGuideOpensInTheBrowser) {
  // The build tree renders the guide into its docs/.
  platform::headless::reset();
  ASSERT_TRUE(command(CmdUserGuide, {}));
  auto shown = platform::headless::shownDocuments();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::string(NUVRA_BINARY_DIR) + "/docs/user-guide.html");
  EXPECT_TRUE(platform::headless::messages().empty());

  // Without a browser the player learns where the guide is.
  platform::headless::reset();
  platform::headless::failShowDocument(true);
  ASSERT_TRUE(command(CmdUserGuide, {}));
  const auto messages = platform::headless::messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, u"Error");
  EXPECT_NE(messages[0].text.find(toWide(shown[0])), std::u16string::npos);
  platform::headless::reset();
}

}  // namespace

namespace {

// Options ▸ Point Numbers: a check item, on for a new player; switching it
// lays the board out again and keeps the choice in the desktop settings
// for the next start, never in the options file.
TEST_F(Commands, PointNumbersSwitchIsADesktopSetting) {
  const auto options = mainSoftKeys(false).at(2).popup;
  const auto item = std::find_if(options.begin(), options.end(), [](const platform::MenuItem& m) {
    return m.command == CmdPointNumbers;
  });
  ASSERT_NE(item, options.end());
  EXPECT_TRUE(item->check);
  EXPECT_TRUE(pointNumbersShown);
  EXPECT_TRUE(commandChecked(game, CmdPointNumbers));
  EXPECT_GT(boardView.numberBand, 0);
  const std::string optionsFile = readWhole(platform::dataFolder() + "/Nuvra.set");

  platform::headless::reset();
  ASSERT_TRUE(command(CmdPointNumbers));
  EXPECT_FALSE(pointNumbersShown);
  EXPECT_FALSE(commandChecked(game, CmdPointNumbers));
  EXPECT_EQ(boardView.numberBand, 0);
  EXPECT_GT(platform::headless::repaintCount(), 0);
  EXPECT_NE(readWhole(platform::desktopSettingsPath()).find("point-numbers=false"), std::string::npos);
  EXPECT_EQ(readWhole(platform::dataFolder() + "/Nuvra.set"), optionsFile);

  // A restart reads the settings file afresh.
  onDestroy(game);
  platform::reloadDesktopSettings();
  pointNumbersShown = true;
  ASSERT_EQ(start({{press(CmdNewGame)}}), 0);
  EXPECT_FALSE(pointNumbersShown);
  ASSERT_TRUE(command(CmdPointNumbers));
  EXPECT_TRUE(pointNumbersShown);
  EXPECT_GT(boardView.numberBand, 0);
}

// Each option dialog is titled with its name, and every name its Help puts
// in quotation marks is one of its check boxes as they read.
TEST_F(Commands, OptionDialogsAreTitledAndTheirHelpNamesTheirBoxes) {
  struct Case {
    int command;
    const char16_t* title;
  };
  const Case cases[] = {
      {CmdGeneral, u"General"}, {CmdPlayers, u"Players"},
      {CmdSpeedUps, u"Speed-Ups"}, {CmdRules, u"Rules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.title));
    platform::headless::reset();
    ASSERT_TRUE(command(c.command, {{press(CmdDialogHelp), press(CmdCancel)}}));
    const auto forms = platform::headless::shownForms();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].caption, c.title);
    const auto msgs = messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].buttons, platform::Buttons::Close);
    if (c.command == CmdPlayers) continue;  // its Help names no check box
    const std::u16string& help = msgs[0].text;
    for (std::size_t open = help.find(u'"'); open != std::u16string::npos;
         open = help.find(u'"', help.find(u'"', open + 1) + 1)) {
      const std::size_t close = help.find(u'"', open + 1);
      ASSERT_NE(close, std::u16string::npos);
      const std::u16string name = help.substr(open + 1, close - open - 1);
      bool found = false;
      for (const auto& f : forms[0].fields)
        found = found || (f.kind == platform::FieldKind::Check && f.label == name);
      EXPECT_TRUE(found) << toUtf8(name);
    }
  }
}

// On the desktop the Players dialog's "who is who" follows the boxes and the
// names as they are changed, before anything is saved.
TEST_F(Commands, PlayersIntroFollowsTheBoxesAndNames) {
  {
    GameLock lock(game);
    setWideText(game.match.options.name[1], u"Ann");
    setWideText(game.match.options.name[0], u"Bob");
    game.match.options.robot[1] = 0;
    game.match.options.robot[0] = 1;
    viewOptions.colourScheme = 1022;
  }
  struct Case {
    const char* what;
    std::vector<FormStep> steps;
    const char16_t* line;
  };
  const Case cases[] = {
      {"as it opens", {}, u"You are P1, Ann; the robot is P2, Bob."},
      {"P1 renamed", {type(1018, u"Zed")}, u"You are P1, Zed; the robot is P2, Bob."},
      {"the robot moved to P1", {tick(1021, false), tick(1017, true)},
       u"You are P2, Bob; the robot is P1, Ann."},
      {"two players", {tick(1021, false), type(1019, u"Cy")},
       u"Two players at this screen: P1 is Ann, P2 is Cy."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::headless::reset();
    std::vector<FormStep> steps = c.steps;
    steps.push_back(press(CmdCancel));
    ASSERT_TRUE(command(CmdPlayers, {steps}));
    auto closed = platform::headless::closedForms();
    ASSERT_EQ(closed.size(), 1u);
    const platform::FormField* line = platform::findField(closed[0], 1051);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->label, c.line);
  }
  // Cancelled: nothing changed.
  EXPECT_EQ(std::u16string(game.match.options.name[1]), u"Ann");
  EXPECT_EQ(game.match.options.robot[0], 1);
}

TEST_F(Commands, PlayersRefusesControlCharactersInNames) {
  for (const char16_t* name : {u"A\nB", u"\x1b[2J", u"Tab\tX", u"\x7f"}) {
    SCOPED_TRACE(toUtf8(name));
    {
      GameLock lock(game);
      setWideText(game.match.options.name[1], u"Ann");
    }
    platform::headless::reset();
    ASSERT_TRUE(command(CmdPlayers, {{type(1018, name), press(CmdSave), press(CmdCancel)}}));
    EXPECT_TRUE(shown(u"A name can't hold control characters."));
    EXPECT_EQ(std::u16string(game.match.options.name[1]), u"Ann");
  }
}

// The money won against the robot is not added to by two players at the
// screen: a change of who plays begins a tally of its own.
TEST_F(Commands, ChangingWhoPlaysBeginsANewMoneyTally) {
  struct Case {
    const char* what;
    int matchLength;
    std::vector<FormStep> steps;
    bool kept;
  };
  const Case cases[] = {
      {"names only", 0, {type(1018, u"Zed"), press(CmdSave)}, true},
      {"two players", 0, {tick(1021, false), press(CmdSave)}, false},
      {"the robot changes sides", 0, {tick(1021, false), tick(1017, true), press(CmdSave)}, false},
      {"a match keeps its score", 5, {tick(1021, false), press(CmdSave)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    onRoll(1);
    {
      GameLock lock(game);
      game.match.options.robot[0] = 1;
      game.match.options.robot[1] = 0;
      game.match.matchLength = static_cast<std::int16_t>(c.matchLength);
      game.match.scores[1] = 3;
      game.match.scores[0] = 1;
    }
    platform::headless::reset();
    ASSERT_TRUE(command(CmdPlayers, {c.steps}));
    EXPECT_EQ(game.match.scores[1] == 3 && game.match.scores[0] == 1, c.kept);
    if (!c.kept) {
      EXPECT_EQ(game.match.scores[0] + game.match.scores[1], 0);
    }
  }
}

}  // namespace

// A dialog that a list's button opens stands on its own: the list has
// closed first, so that closing the list can't take the dialog with it.
TEST_F(Commands, AListIsGoneBeforeTheDialogItsButtonOpens) {
  ASSERT_TRUE(command(CmdSettings, {{press(CmdGeneral)}, {press(CmdSave)}}));
  const auto closed = platform::headless::closedForms();
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].dialogId, DialogSettings);
  EXPECT_EQ(closed[1].dialogId, DialogGeneral);
}
