// Command routing by group, the command bracket, per-command flags, the
// module check and the commands the base library serves itself.
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The fixture adds nothing to BaseTest.
class CommandsTest : public qxtest::BaseTest {};

// Each group's handler notes the command it was handed and the parameter.
std::vector<std::string>& Calls() {
  // The one log is shared by every test, so each test that reads it clears it first.
  static std::vector<std::string> calls;
  return calls;
}
// Each Group is its own function, so the pointers differ and the registry can tell them apart. An
// entry reads group:currentCommand:parameter; for example, Handler<3> run for 337 with a parameter
// logs "3:337:output='aging.htm'".
template <int Group>
int Handler(const char* parameter) {
  Calls().push_back(std::to_string(Group) + ":" + std::to_string(SharedAppBlockGet()->currentCommand) + ":" +
                    (parameter ? parameter : "null"));
  return 0;
}

TEST_F(CommandsTest, EveryGroupReachesItsOwnHandler) {
  // Slot s holds Handler<s+1>. Commands route by hundreds: 101 goes to slot 0 and group 1, 337 and
  // 399 both go to group 3, and 602 goes to group 6.
  const CommandHandler handlers[] = {Handler<1>, Handler<2>, Handler<3>, Handler<4>, Handler<5>, Handler<6>};
  for (int slot = 0; slot < kCommandGroupCount; ++slot) ASSERT_TRUE(CommandHandlerAdd(handlers[slot], slot));
  Calls().clear();
  const struct {
    int command;
    const char* expected;
  } cases[] = {
      {101, "1:101:null"}, {250, "2:250:null"}, {337, "3:337:output='aging.htm'"},
      {399, "3:399:null"}, {450, "4:450:null"}, {512, "5:512:null"}, {602, "6:602:null"},
  };
  for (const auto& c : cases) {
    // Only 337 gets a parameter, to show that the text reaches the handler unchanged while the
    // others see null.
    const char* parameter = c.command == 337 ? "output='aging.htm'" : nullptr;
    EXPECT_EQ(0, CommandRun(c.command, parameter)) << c.command;
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(c.expected, Calls().back()) << c.command;
  }
  EXPECT_EQ(std::string::npos, Transcript().find("message box")) << "no command was refused";
}

TEST_F(CommandsTest, AnUnregisteredGroupIsRefusedClearly) {
  // Only slot 2, group 3, is registered. 150 belongs to the empty group 1, 701 lies past the sixth
  // group, and 99 and -1 fall in no group.
  ASSERT_TRUE(CommandHandlerAdd(Handler<3>, 2));
  Calls().clear();
  const int refused[] = {150, 701, 99, -1};
  for (int command : refused) {
    // currentCommand is preset to each command so the test can see a refusal set it to -1.
    SharedAppBlockGet()->currentCommand = command;
    EXPECT_EQ(-1, CommandRun(command, nullptr)) << command;
    EXPECT_EQ(-1, SharedAppBlockGet()->currentCommand) << command;
  }
  EXPECT_TRUE(Calls().empty());
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("No part of the program is installed to run command 150 (group 1).")) << t;
  EXPECT_NE(std::string::npos, t.find("message number: 1921")) << t;
}

TEST_F(CommandsTest, RegistrationIsFoundOnlyInItsSlot) {
  EXPECT_FALSE(CommandHandlerFind(Handler<3>, 2));
  EXPECT_TRUE(CommandHandlerAdd(Handler<3>, 2));
  EXPECT_TRUE(CommandHandlerAdd(Handler<3>, 2)) << "registering again is harmless";
  EXPECT_TRUE(CommandHandlerFind(Handler<3>, 2));
  EXPECT_FALSE(CommandHandlerFind(Handler<3>, 3));
  EXPECT_FALSE(CommandHandlerFind(Handler<4>, 2));
  // Slot 6 is one past the last of the six slots, so it is refused like -1 and a null handler.
  EXPECT_FALSE(CommandHandlerAdd(Handler<3>, 6));
  EXPECT_FALSE(CommandHandlerAdd(Handler<3>, -1));
  EXPECT_FALSE(CommandHandlerAdd(nullptr, 1));
}

TEST_F(CommandsTest, AHandlerIsRemovedOnlyFromTheSlotThatHoldsIt) {
  const struct {
    const char* name;
    CommandHandler remove;
    int slot;
    bool removed;
    CommandHandler left;  // what slot 2 holds afterwards
  } cases[] = {
      {"the handler registered there", Handler<3>, 2, true, nullptr},
      {"another library's handler stays", Handler<4>, 2, false, Handler<3>},
      {"the handler, named with another slot", Handler<3>, 3, false, Handler<3>},
      {"no handler", nullptr, 2, false, Handler<3>},
      {"a slot outside the groups", Handler<3>, 6, false, Handler<3>},
      {"a negative slot", Handler<3>, -1, false, Handler<3>},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty registry with only Handler<3> in slot 2, so earlier cases
    // cannot change what slot 2 holds.
    CommandsResetForTest();
    ASSERT_TRUE(CommandHandlerAdd(Handler<3>, 2));
    EXPECT_EQ(c.removed, CommandHandlerRemove(c.remove, c.slot)) << c.name;
    EXPECT_EQ(c.left, CommandHandlerGet(2)) << c.name;
  }
  // Once removed, the group is refused as an unregistered one.
  ASSERT_TRUE(CommandHandlerRemove(Handler<3>, 2));
  EXPECT_FALSE(CommandHandlerRemove(Handler<3>, 2)) << "already gone";
  Calls().clear();
  // With slot 2 empty, 337's group 3 is refused and no handler runs.
  EXPECT_EQ(-1, CommandRun(337, nullptr));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(CommandsTest, BracketsNestAndTheOutermostClearsFromMenu) {
  // fromMenu is set so the test can see that only closing the outermost bracket clears it.
  SharedAppBlockGet()->fromMenu = 1;
  // CommandActiveSet returns the depth: 1 and 2 on opening, 1 and then 0 on closing.
  EXPECT_EQ(1, CommandActiveSet(1));
  EXPECT_EQ(2, CommandActiveSet(1));
  EXPECT_EQ(1, CommandActiveSet(0));
  EXPECT_TRUE(CommandIsActive());
  EXPECT_EQ(1, SharedAppBlockGet()->fromMenu) << "an inner command's end keeps the outer command's state";
  EXPECT_EQ(0, CommandActiveSet(0));
  EXPECT_FALSE(CommandIsActive());
  EXPECT_EQ(0, SharedAppBlockGet()->fromMenu);
  EXPECT_EQ(0, CommandActiveSet(0)) << "closing a bracket that is not open does nothing";
}

TEST_F(CommandsTest, FlagsResetClearsTheCommandsFlags) {
  // Reset clears commandFlag and messageArg but keeps nextCommand.
  SharedAppBlockGet()->commandFlag = 7;
  SharedAppBlockGet()->messageArg = 479;
  SharedAppBlockGet()->nextCommand = 320;
  EXPECT_EQ(0, CommandFlagsReset(0, 0));
  EXPECT_EQ(0, SharedAppBlockGet()->commandFlag);
  EXPECT_EQ(0, SharedAppBlockGet()->messageArg);
  EXPECT_EQ(320, SharedAppBlockGet()->nextCommand) << "a queued command is the main loop's";
}

TEST_F(CommandsTest, ModuleListsOfTheCommands) {
  EXPECT_TRUE(ModulesAvailable(0, 1, 0));
  EXPECT_TRUE(ModulesAvailable(0, 2, 0));
  EXPECT_TRUE(ModulesAvailable(1, 3, 1, 5, 6, 4, 0));
  EXPECT_TRUE(ModulesAvailable(0, 7, 0));
  // Each list ends at 0, so a lone 0 asks for no module and passes.
  EXPECT_TRUE(ModulesAvailable(0)) << "an empty list asks for nothing";
  EXPECT_EQ(std::string::npos, Transcript().find("message box"));
  Start("Enter");
  // Module 12 is not installed, so the check fails and shows a message naming it.
  EXPECT_FALSE(ModulesAvailable(0, 3, 12, 0));
  EXPECT_NE(std::string::npos, Transcript().find("Module 12 is not part of this installation."));
}

TEST_F(CommandsTest, TheLibrarysOwnCommandsSayTheyAreOutsideTheSystem) {
  // One Enter is given for each of the five commands below, each of which shows one message.
  Start("Enter Enter Enter Enter Enter");
  EXPECT_EQ(0, PostCash());
  EXPECT_EQ(0, PromoPriceReport(0));
  EXPECT_EQ(0, Command395Run());
  EXPECT_EQ(0, MailMergeCustomers(0));
  EXPECT_EQ(0, MailMergeVendors(0));
  const std::string t = Transcript();
  // Each text breaks the line between the command's name and "is not part of this system."
  for (const char* text : {"Cash posting (command 323)\nis not part of this system.",
                           "The promotional price report (command 363)\nis not part of this system.",
                           "This command (command 395)\nis not part of this system.",
                           "Mail merge to customers (command 396)\nis not part of this system.",
                           "Mail merge to vendors (command 397)\nis not part of this system."}) {
    EXPECT_NE(std::string::npos, t.find(text)) << text << "\n" << t;
  }
}

}  // namespace
