#include <gtest/gtest.h>

#include <memory>

#include "app/session/session.h"
#include "app/session/storage.h"
#include "app/view/layout.h"
#include "core/rules/flow.h"
#include "fixture.h"
#include "common/layers.h"

namespace {

TEST(ExportFile, CancelWritesNothingAndFailureLeavesTheLogOptionAlone) {
  TempFolder folder;
  auto owned = std::make_unique<Session>();
  Session& game = *owned;
  initGame(game);
  setDefaultOptions(game, viewOptions);
  platform::headless::scriptFileDialogs({""});
  exportPosition(game, nullptr);
  EXPECT_TRUE(folder.names().empty());
  EXPECT_TRUE(platform::headless::messages().empty());

  game.storeMatches = 1;
  platform::headless::scriptFileDialogs({folder.file("no/such/folder.pos")});
  exportPosition(game, nullptr);
  auto errors = errorMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, u"Failed to create position file.");
  EXPECT_EQ(errors[0].caption, u"Error");
  EXPECT_EQ(game.storeMatches, 1);
}

}  // namespace
