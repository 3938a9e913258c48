// Messages by number from the text store, shown through the screen
// library's message boxes (so key scripts answer them and the transcript
// records them), captions, the record-manager error box and wait windows.
#include <string>

#include "test_support.h"
#include "qxabase/record_errors.h"

namespace {

class MessagesTest : public qxtest::BaseTest {};

// Each box answered with Enter on its only button, Ok, returns 1. The transcript records the
// message number, caption, text lines, buttons and answer.
TEST_F(MessagesTest, ANumberWithATextOfThePartsShowsThatText) {
  Start("Enter Enter");
  EXPECT_EQ(1, MsgShow(197, 1));
  EXPECT_EQ(1, MsgShow(13));
  EXPECT_EQ(
      "message number: 197\n"
      "--- message box: Quarlex Accounting ---\n"
      "Nothing was selected or printed.\n"
      "buttons: [Ok]\n"
      "answer: [Ok] by Enter\n"
      "--- end of message box ---\n"
      "message number: 13\n"
      "--- message box: Quarlex Accounting ---\n"
      "The date is not valid.\n"
      "Type it as mm/dd/yy, for example 03/15/25.\n"
      "buttons: [Ok]\n"
      "answer: [Ok] by Enter\n"
      "--- end of message box ---\n",
      Transcript());
}

// A message box tells the user; whether the command did its work is the
// command's to say, so "Nothing was selected" shown inside a command leaves
// its marks as they were.
bool gDoneAfterBox = true;
// The flag is read straight after the box, before the handler returns, so it shows what the box
// alone did to the command.
int ShowsNothingSelected(const char*) {
  MsgShow(kMsgNothingToDo, 1);
  gDoneAfterBox = CommandIsDone();
  return 0;
}

TEST_F(MessagesTest, ShowingNothingSelectedDecidesNothingOfTheCommand) {
  // The handler is added at slot 2. Running command 337 must reach it and return 0.
  ASSERT_TRUE(CommandHandlerAdd(ShowsNothingSelected, 2));
  Start("Enter");
  EXPECT_EQ(0, CommandRun(337, nullptr));
  EXPECT_NE(std::string::npos, Transcript().find("Nothing was selected or printed."));
  EXPECT_FALSE(gDoneAfterBox) << "the box marked the command done";
}

TEST_F(MessagesTest, ANumberTheStoreDoesNotHoldStillShows) {
  Start("Enter");
  // A number the store does not hold still opens a box, with the fallback text "Message 9998.".
  MsgShow(9998);
  EXPECT_NE(std::string::npos, Transcript().find("Message 9998."));
}

// A posting question: the arguments in place, Stop and Skip as the posting
// expects them (1 stop, 2 skip) whatever the order on screen, and Esc or a
// closed window stopping the run.
TEST_F(MessagesTest, PostingQuestionsAnswerStopOrSkip) {
  const struct {
    const char* keys;
    int expected;
  } cases[] = {{"Enter", 1}, {"Left Enter", 2}, {"\"s\"", 2}, {"\"t\"", 1}, {"Esc", 1}, {"", 1}};
  for (const auto& c : cases) {
    Start(c.keys);
    // The argument list ends with 0. The layout value 0x100 is echoed into the transcript, where
    // the last check finds it.
    EXPECT_EQ(c.expected, MsgShowArgs(1349, 0x100, 1, 1, "GJ", "1001", 0)) << c.keys;
  }
  Start("Enter");
  MsgShowArgs(1349, 0x100, 1, 1, "GJ", "1001", 0);
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("Transaction 1001 of journal GJ has not been printed in the journal.")) << t;
  EXPECT_NE(std::string::npos, t.find("buttons: [Skip] [Stop]")) << t;
  EXPECT_NE(std::string::npos, t.find("message layout: 0x100")) << t;
}

TEST_F(MessagesTest, ArgumentsAreShownByTheirTypes) {
  // The message takes this structure by pointer and shows its key text, here "4100".
  struct Work {
    char key[255];
    int file;
  } work{"4100", 1};
  const double debit = 1250.5;
  Start("Enter Enter Enter");
  // A double passed by pointer and one passed by value are both shown with two decimals: 1250.50
  // and 1000.25.
  MsgShowArgs(1379, 0x113, 2, 1, &debit, 1000.25, "Accounts Receivable :", "R-17", 0);
  MsgShowArgs(1361, 261, 1, 1, &work, 0);
  MsgShowArgs(1389, 296, 2, 1, 4, 0);
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("Accounts Receivable : transaction R-17 is out of balance:\ndebits 1250.50, credits 1000.25.")) << t;
  EXPECT_NE(std::string::npos, t.find("Account 4100 is not in the chart of accounts.")) << t;
  EXPECT_NE(std::string::npos, t.find("posted to period 4 first")) << t;
  EXPECT_NE(std::string::npos, t.find("buttons: [Stop]")) << t;
}

TEST_F(MessagesTest, QuestionsTakeTheirButtonsFromTheCallerOrTheStore) {
  // MsgAsk returns the chosen button counting from 1: Enter gives 1, Right Enter gives 2, and
  // Right Right Enter gives 3. Message 1103 has no buttons passed in, so it takes three from the
  // store.
  Start("Enter Right Enter Right Right Enter");
  int choice = 0;
  EXPECT_EQ(1, MsgAsk(1229, 1, &choice, "Yes,No", kCaptionQuestion));
  EXPECT_EQ(1, choice);
  EXPECT_EQ(2, MsgAsk(1275, 0, nullptr, "\x01Yes,No"));
  EXPECT_EQ(3, MsgAsk(1103));
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("buttons: [Statement page] [Invoice lines] [Cancel]")) << t;
  EXPECT_NE(std::string::npos, t.find("--- message box: Quarlex Accounting - Question ---")) << t;
}

TEST_F(MessagesTest, ABoxWithOneAnswerIsANoticeNotAQuestion) {
  struct Case {
    const char* buttons;
    const char* caption;
  } cases[] = {
      {" Continue", "--- message box: Quarlex Accounting ---"},
      {" Continue,F1 Help", "--- message box: Quarlex Accounting ---"},
      {"Yes,No", "--- message box: Quarlex Accounting - Question ---"},
  };
  for (const Case& c : cases) {
    Start("Enter");
    // One real button, even with an F1 Help button beside it, keeps the plain caption. Two answers
    // get the Question caption.
    MsgAsk(1229, 0, nullptr, c.buttons, kCaptionQuestion);
    const std::string t = Transcript();
    EXPECT_NE(std::string::npos, t.find(std::string(c.caption) + "\n")) << c.buttons << "\n" << t;
  }
}

TEST_F(MessagesTest, TheRecordManagerErrorBoxNamesStatusOperationAndFile) {
  // The text is made of three lines: the status and its meaning, then the operation and file as
  // number and table name, then what to do.
  EXPECT_EQ(
      "Error 84: another user is working with the record,\n"
      "while reading a record by its key for update of file 29 (settings).\n"
      "Wait until the other user is done, then try again.",
      RecordErrorText(84, 405, 29));
  EXPECT_EQ("Error 12: the file does not exist,\nwhile opening the file of file 94 (WQXACCOL.DB).\n"
            "Check that the company folder is the right one and complete.",
            RecordErrorText(12, kErrorOpOpen, 94));
  // A company this user may only read: said so, and what to do.
  EXPECT_EQ("Error 46: this user may only read the company: it cannot be written here,\n"
            "while updating a record of file 1 (gl_accounts).\n"
            "Nothing was changed.  Reports that only read the books run here; to change them, open the company "
            "where this user may write its folder (or have that right given), then try again.",
            RecordErrorText(46, kOpUpdate, 1));
  Start("Enter");
  // The return differs between the two: the posting form returns 1 after the box, while
  // MsgRecordError hands back the status it was given, 84.
  EXPECT_EQ(1, MsgRecordErrorPost(5, 1, 80, 3, 22, 0));
  Start("Enter");
  EXPECT_EQ(84, MsgRecordError(84, 1, 6, 27, 0));
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("--- message box: Quarlex Accounting - Error ---")) << t;
  EXPECT_NE(std::string::npos, t.find("while reading the next record of file 27 (gl_headers).")) << t;
}

TEST_F(MessagesTest, TextsAndCaptions) {
  char text[100];
  EXPECT_EQ(0, TextLoad(510, sizeof text, text));
  EXPECT_STREQ("General Ledger Posting", text);
  // A size of 12 keeps 11 characters and the terminator. An unknown number returns -1 and leaves
  // the buffer empty.
  EXPECT_EQ(0, TextLoad(42, 12, text));
  EXPECT_STREQ("The time-bi", text) << "cut to the buffer";
  EXPECT_EQ(-1, TextLoad(9997, sizeof text, text));
  EXPECT_STREQ("", text);

  char caption[81];
  SharedAppBlockGet()->currentCommand = 337;
  EXPECT_STREQ("Customer Aging", GetCaption(caption, kCaptionWindow));
  SharedAppBlockGet()->currentCommand = 392;
  // Command 392 has no title, so the caption falls back to the program name.
  EXPECT_STREQ("Quarlex Accounting", GetCaption(caption, kCaptionWindow)) << "a command without a title";
  // The one-argument form returns the caption without taking a buffer.
  EXPECT_STREQ("Quarlex Accounting - Error", GetCaption(kCaptionError));
}

TEST_F(MessagesTest, WaitWindowsShowTheirKeysText) {
  // Wait windows stack, and the top key is the most recently opened window still open.
  const int outer = MsgWaitOpen("RSMsgCreateIndex", 0);
  EXPECT_STREQ("RSMsgCreateIndex", MsgWaitTopKey());
  // A key the store does not hold shows the generic "Please wait..." text.
  const int inner = MsgWaitOpen("RSNoSuchKey", 0);
  MsgWaitStep(inner, 0);
  MsgWaitClose(inner);
  EXPECT_STREQ("RSMsgCreateIndex", MsgWaitTopKey());
  MsgWaitClose(outer);
  MsgWaitClose(outer);  // closing twice does nothing
  // Once every window is closed, the top key is "".
  EXPECT_STREQ("", MsgWaitTopKey());
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("wait: Creating the sort index...")) << t;
  EXPECT_NE(std::string::npos, t.find("wait: Please wait...")) << t;
}

TEST_F(MessagesTest, TextListsShowAsOneBox) {
  // The line list ends with a null pointer. The box gets the Error caption even though no caption
  // text is passed.
  const char* lines[] = {" Chronvale Database Error : no connection", nullptr};
  Start("Enter");
  MsgTextShow(lines, 1, 40, 0x410, 6, 0, 0, 0);
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("Quarlex Accounting - Error")) << t;
  EXPECT_NE(std::string::npos, t.find("Chronvale Database Error : no connection")) << t;
}

}  // namespace
