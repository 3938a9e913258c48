// The mail-merge operations over the word-processor server, each call
// watched through a recording proxy: results, messages and questions for
// every kind of main document, the main document's file left as it was, and
// the connection ended on every way out.
#include "mail_merge_automation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/messages.h"
#include "automation/wordprocessor/application.h"
#include "automation/wordprocessor/object_model.h"
#include "fontconfig_leaks.h"
#include "mail_merge_fixture.h"
#include "qxtest/memory_limit.h"

namespace {

using namespace qx::automation;
using qx::office::MailMergeAutomation;
using qx::test::Merge;
using qx::test::TestFolder;
namespace member = qx::automation::wordprocessor::member;
namespace fs = std::filesystem;

// The text must match the library's message character for character, line breaks included, because
// the matrix compares the collected messages with plain equality. Printer, document and e-mail
// merges on a main document without fields give it with result -3.
const std::string kNoMergeFields =
    "Document has no merge fields. Cannot execute the requested action.\n\n"
    "You must insert merge fields into the Main document before performing\n"
    "the requested action. To insert merge fields, return to the Mail Merge Jobs\n"
    "screen and click Edit. When the Main document displays, click the\n"
    "Insert Merge Field button and select a field from the list.\n\n"
    "For more information on using the Mail Merge feature, refer to \n"
    "the word processor's documentation.\n";
// The one Yes/No question of these tests. It is asked when the document's data source file differs
// from the request's. In the matrix, No gives -4 and Yes lets the run go on to 0.
const std::string kQuestion =
    "This document was created for a different mail merge data source. Do you wish to continue?";

// One member call as the controller made it: the object (named by the path
// of members that reached it from the application, "app/6/15"), the member
// and how it was invoked.
struct Call {
  // "app" is the application itself. Each object handed back by a call adds "/" and the member id
  // of that call to its parent's name.
  std::string object;
  DispId member;
  // A bit mask of invoke flags: Made matches on any shared bit, while DocumentClosed and Executed
  // require an exact method call.
  unsigned kind;
};

// Passes every call to the real object and records it; objects handed back
// are wrapped in turn.
class Recorder final : public Dispatch {
 public:
  // One log is shared by every recorder of a server, so calls through every wrapped object land in
  // one list in the order they were made.
  Recorder(DispatchPtr target, std::string name, std::shared_ptr<std::vector<Call>> log)
      : target_(std::move(target)), name_(std::move(name)), log_(std::move(log)) {}

  HResult Invoke(DispId member, unsigned kind, const DispParams& params, Variant* result, ExcepInfo* exception,
                 unsigned* argError) noexcept override {
    // The call is logged before it is passed on, so calls that fail are in the log too.
    log_->push_back({name_, member, kind});
    const HResult hr = target_->Invoke(member, kind, params, result, exception, argError);
    // Only a successful call that hands back a non-null object is wrapped. If "app/6" calls member
    // 15 and gets an object, the wrapper is named "app/6/15", and later calls on it are logged
    // under that name.
    if (hr == kOk && result && result->type() == VarType::kDispatch && result->object()) {
      *result = Variant::Object(
          std::make_shared<Recorder>(result->object(), name_ + "/" + std::to_string(member), log_));
    }
    return hr;
  }

 private:
  // The wrapper owns the real object. The real server therefore lives while any wrapper does, and
  // Watched::application expires only once the automation has dropped every object it was given.
  DispatchPtr target_;
  std::string name_;
  std::shared_ptr<std::vector<Call>> log_;
};

// A server started through a recorder, whose lifetime the test can see.
struct Watched {
  // Shared with every Recorder the factory makes, so it outlives the automation and can be read
  // after Run.
  std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
  // A weak reference, so the test itself does not keep the server alive; expired() after Run shows
  // the automation let go of it.
  std::weak_ptr<Dispatch> application;
  // Read when the factory runs, so it must be set before Run.
  // TheProgramsVersionPicksTheFormOfEachCall sets it to pick which form of each call the
  // automation uses.
  std::string version = "15.0";

  // The factory captures this, so the Watched must outlive the returned automation's Run. Each
  // start replaces application and hands back the new server wrapped under the name "app".
  MailMergeAutomation Automation() {
    return MailMergeAutomation([this](DispatchPtr* object) {
      wordprocessor::ServerOptions options;
      options.version = version;
      DispatchPtr real = wordprocessor::CreateApplication(options);
      application = real;
      *object = std::make_shared<Recorder>(real, "app", log);
      return kOk;
    });
  }

  // True if any logged call on that object, with that member, shares a bit with kind.
  bool Made(const std::string& object, DispId id, unsigned kind) const {
    for (const Call& call : *log) {
      if (call.object == object && call.member == id && (call.kind & kind)) return true;
    }
    return false;
  }
  bool Quit() const { return Made("app", member::kQuit, kInvokeMethod); }
  // Setting the application's Visible property counts as leaving the server to the user rather
  // than quitting it.
  bool HandedOver() const { return Made("app", member::kVisible, kInvokePropertyPut); }
  // Either open form counts, since the server version decides which one is called.
  bool Opened() const {
    for (const Call& call : *log) {
      if (call.object == "app/6" && (call.member == member::kOpen || call.member == member::kOpenVersion8)) {
        return true;
      }
    }
    return false;
  }
  // Any close made as a method on an object other than the application itself counts, whichever
  // document it was.
  bool DocumentClosed() const {
    for (const Call& call : *log) {
      if (call.object != "app" && call.member == member::kClose && call.kind == kInvokeMethod) return true;
    }
    return false;
  }
  // Counts an execute method call on any object, since the merge object's name depends on how the
  // document was reached.
  bool Executed() const {
    for (const Call& call : *log) {
      if (call.member == member::kExecute && call.kind == kInvokeMethod) return true;
    }
    return false;
  }
  // The members called on the object named `object`, in order.
  std::vector<DispId> MembersOf(const std::string& object) const {
    std::vector<DispId> members;
    for (const Call& call : *log) {
      if (call.object == object) members.push_back(call.member);
    }
    return members;
  }
};

// Messages and questions of one test; questions get `answer`.
class Messages {
 public:
  Messages() {
    // The sink is process-wide. Questions, which have kMessageYesNo in their style, get answer;
    // every other message gets OK.
    SetMessageSink([this](std::string_view text, unsigned style, unsigned) {
      texts.emplace_back(text);
      return (style & kMessageYesNo) ? answer : static_cast<int>(kAnswerOk);
    });
  }
  // The sink captures this, so leaving it set would let a later message reach a destroyed object.
  ~Messages() { SetMessageSink({}); }
  std::vector<std::string> texts;
  // Defaults to Yes; tests that want No set it before Run.
  int answer = kAnswerYes;
};

// Sets an environment variable for the life of the object.
class Environment {
 public:
  // The old value, or its absence, is remembered so the destructor puts back exactly what was
  // there. Nested objects for one name therefore restore in reverse order.
  Environment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Kept as a pointer, not copied, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> old_;
};

// The kinds of main document Write can produce, from a merge-ready letter to a file that is not a
// document at all.
enum class Doc { kWithFields, kWithoutFields, kOtherSource, kMainOnly, kPlain, kNotADocument };

const char* Name(Doc doc) {
  switch (doc) {
    case Doc::kWithFields: return "a main document with fields";
    case Doc::kWithoutFields: return "a main document without fields";
    case Doc::kOtherSource: return "a main document for ACUST.TXT";
    case Doc::kMainOnly: return "a main document without data source";
    case Doc::kPlain: return "a document with fields but no merge settings";
    case Doc::kNotADocument: return "a text file";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

class MailMergeMatrix : public testing::Test {
 protected:
  // Members are built in declaration order and folder_ comes before the Environment members, so
  // outbox_ can already use its path. "true" takes any input and exits 0; the empty display
  // variables keep the server from finding a screen.
  MailMergeMatrix()
      : folder_("matrix"),
        noMail_("QXOFFICE_SENDMAIL", "true"),  // "sent" through a command that takes anything
        noPrinter_("QXOFFICE_LP", "true"),
        noDisplay_("DISPLAY", ""),
        noWaylandDisplay_("WAYLAND_DISPLAY", ""),
        outbox_("QXOFFICE_OUTBOX", (folder_ / "outbox").string()) {
    // The request's data source: two records with a header line. Tests that need other records
    // overwrite this file.
    qx::test::WriteText(folder_ / "CUST.TXT", "First,Last,Email\nAnn,Smith,ann@example.com\nBob,Jones,bob@example.com\n");
  }

  // Always main.docx in the test folder, so each call replaces the previous case's file.
  // kOtherSource names a file whose name differs from CUST.TXT, which makes the data source
  // question come up.
  fs::path Write(Doc doc) {
    const fs::path path = folder_ / "main.docx";
    const std::string own = "file://" + (folder_ / "CUST.TXT").string();
    switch (doc) {
      case Doc::kWithFields: qx::test::WriteDocx(path, qx::test::kLetterBody, Merge::kDataSource, own); break;
      case Doc::kWithoutFields: qx::test::WriteDocx(path, qx::test::kPlainBody, Merge::kDataSource, own); break;
      case Doc::kOtherSource:
        qx::test::WriteDocx(path, qx::test::kLetterBody, Merge::kDataSource, "file:///C:\\DATA\\ACUST.TXT");
        break;
      case Doc::kMainOnly: qx::test::WriteDocx(path, qx::test::kLetterBody, Merge::kMainOnly); break;
      case Doc::kPlain: qx::test::WriteDocx(path, qx::test::kLetterBody, Merge::kNone); break;
      case Doc::kNotADocument: qx::test::WriteText(path, "Dear customer,\n"); break;
    }
    return path;
  }

  MailMergeRequest Request(int operation, const fs::path& main) {
    MailMergeRequest request;
    // Zeroing the whole struct leaves every field not set here at 0.
    std::memset(&request, 0, sizeof request);
    request.operation = operation;
    request.suppressBlankLines = 1;
    std::strcpy(request.mainDocumentPath, main.c_str());
    std::strcpy(request.dataSourcePath, (folder_ / "CUST.TXT").c_str());
    // A marker: only a successful operation 7 overwrites it, and the matrix checks it stays as it
    // is otherwise.
    std::strcpy(request.dataSourceName, "untouched");
    std::strcpy(mail_.subject, "Statement");
    std::strcpy(mail_.addressFieldName, "EMAIL");
    mail_.attach = 0;
    // mail_ is a fixture member, so this pointer stays valid after Request returns; each call
    // rewrites its fields.
    request.mailRecord = &mail_;
    return request;
  }

  TestFolder folder_;
  Environment noMail_, noPrinter_, noDisplay_, noWaylandDisplay_, outbox_;
  MergeMailRecord mail_;
};

struct MatrixCase {
  int operation;
  Doc doc;
  int onYes;  // the result when a question is answered Yes
  int onNo;   // ... and No
  std::vector<std::string> messages;  // the same for either answer
};

TEST_F(MailMergeMatrix, ResultsMessagesAndTheMainDocumentForEveryOperationAndDocument) {
  // The message expected for every operation that opens the plain text file, with the full path
  // quoted.
  const std::string notADocument = "Word processor - \"" + (folder_ / "main.docx").string() +
                                   "\" cannot be opened: it is not a .docx file.";
  // Read {2, kOtherSource, 0, -4, {kQuestion}} as: operation 2 on a document for another data
  // source asks the question, Yes gives 0 and No gives -4. Rows where the two results agree either
  // ask no question or fail before asking it.
  const std::vector<MatrixCase> cases = {
      {1, Doc::kWithFields, 0, 0, {}},
      {1, Doc::kNotADocument, 0, 0, {}},

      {2, Doc::kWithFields, 0, 0, {}},
      {2, Doc::kWithoutFields, 0, 0, {}},
      {2, Doc::kOtherSource, 0, -4, {kQuestion}},
      {2, Doc::kMainOnly, 0, 0, {}},
      {2, Doc::kPlain, 0, 0, {}},
      {2, Doc::kNotADocument, -5, -5, {notADocument}},

      {4, Doc::kWithFields, 0, 0, {}},
      {4, Doc::kWithoutFields, -3, -3, {kNoMergeFields}},
      {4, Doc::kOtherSource, 0, -4, {kQuestion}},
      {4, Doc::kMainOnly, 0, 0, {}},
      {4, Doc::kPlain, 0, 0, {}},
      {4, Doc::kNotADocument, -5, -5, {notADocument}},

      {5, Doc::kWithFields, 0, 0, {}},
      {5, Doc::kWithoutFields, -3, -3, {kNoMergeFields}},
      {5, Doc::kOtherSource, 0, -4, {kQuestion}},
      {5, Doc::kMainOnly, 0, 0, {}},
      {5, Doc::kPlain, 0, 0, {}},
      {5, Doc::kNotADocument, -5, -5, {notADocument}},

      {6, Doc::kWithFields, 0, 0, {}},
      {6, Doc::kWithoutFields, -3, -3, {kNoMergeFields}},
      {6, Doc::kOtherSource, 0, -4, {kQuestion}},
      {6, Doc::kMainOnly, 0, 0, {}},
      {6, Doc::kPlain, 0, 0, {}},
      {6, Doc::kNotADocument, -5, -5, {notADocument}},

      {7, Doc::kWithFields, 0, 0, {}},
      {7, Doc::kWithoutFields, 0, 0, {}},
      {7, Doc::kOtherSource, 0, 0, {}},
      {7, Doc::kMainOnly, -2, -2, {}},
      {7, Doc::kPlain, -2, -2, {}},
      {7, Doc::kNotADocument, -5, -5, {notADocument}},

      {0, Doc::kWithFields, 0, 0, {}},
      {8, Doc::kWithFields, 0, 0, {}},
      {8, Doc::kNotADocument, 0, 0, {}},
  };
  for (const MatrixCase& c : cases) {
    // Every case runs with both answers. Where no question is asked, the answer must not change
    // the result.
    for (const int answer : {kAnswerYes, kAnswerNo}) {
      SCOPED_TRACE("operation " + std::to_string(c.operation) + " on " + Name(c.doc) + ", answer " +
                   (answer == kAnswerYes ? "Yes" : "No"));
      // Written afresh each pass, because the run before may have used another kind of document.
      const fs::path main = Write(c.doc);
      const std::string before = qx::test::ReadBytes(main);
      // Clears any outbox left by an earlier pass, so what this run sends starts from an empty
      // folder.
      fs::remove_all(folder_ / "outbox");
      Messages messages;
      messages.answer = answer;
      // A new server record per pass, so Quit, Opened and the rest see only this run's calls.
      Watched server;
      MailMergeRequest request = Request(c.operation, main);

      // The automation is a temporary here and is destroyed at the end of this statement, before
      // the expiry check below.
      const int result = server.Automation().Run(&request);

      const int expected = answer == kAnswerYes ? c.onYes : c.onNo;
      EXPECT_EQ(result, expected);
      EXPECT_EQ(messages.texts, c.messages);
      EXPECT_EQ(qx::test::ReadBytes(main), before) << "the main document changed";
      // The connection is over: released, and quit or left with the user.
      EXPECT_TRUE(server.application.expired());
      // On failure the server must be quit. If a document was opened, it must also be closed; the
      // text file is the exception, because it is never opened as a document.
      if (result != 0) {
        EXPECT_TRUE(server.Quit());
        if (server.Opened() && c.doc != Doc::kNotADocument) {
          EXPECT_TRUE(server.DocumentClosed());
        }
      } else {
        // On success the server is either quit or made visible for the user to go on with.
        EXPECT_TRUE(server.Quit() || server.HandedOver());
      }
      // Merges run only when they may, and make what they should.
      const bool merge = c.operation >= 4 && c.operation <= 6;
      EXPECT_EQ(server.Executed(), merge && result == 0);
      EXPECT_EQ(fs::exists(folder_ / "main-merged.docx"), c.operation == 5 && result == 0);
      // Removed each pass, so the next check for the merged file cannot see one left by an earlier
      // case.
      fs::remove(folder_ / "main-merged.docx");
      if (c.operation == 7 && result == 0) {
        EXPECT_STREQ(request.dataSourceName, c.doc == Doc::kOtherSource ? "C:\\DATA\\ACUST.TXT"
                                                                         : (folder_ / "CUST.TXT").c_str());
      } else {
        EXPECT_STREQ(request.dataSourceName, "untouched");
      }
    }
  }
}

TEST_F(MailMergeMatrix, WithoutAHostTheQuestionIsAnsweredNoOnStandardError) {
  // With no sink and no Messages object in this test, the question has nowhere to go but standard
  // error.
  SetMessageSink({});
  // Only the operations that check the data source are run, and each must stop at -4 without
  // executing.
  for (int operation : {2, 4, 5, 6}) {
    SCOPED_TRACE("operation " + std::to_string(operation));
    const fs::path main = Write(Doc::kOtherSource);
    const std::string before = qx::test::ReadBytes(main);
    Watched server;
    MailMergeRequest request = Request(operation, main);
    testing::internal::CaptureStderr();
    EXPECT_EQ(server.Automation().Run(&request), -4);
    // The question is written with a trailing newline and taken as No.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kQuestion + "\n");
    EXPECT_EQ(qx::test::ReadBytes(main), before);
    EXPECT_TRUE(server.Quit());
    EXPECT_FALSE(server.Executed());
  }
}

// Folder and separator style play no part in the match: "C:/DATA/cust.txt" and
// "/srv/shared/Cust.Txt" both match CUST.TXT. A longer or shorter file name, such as ACUST.TXT or
// CUST.TXT.BAK, does not match.
TEST_F(MailMergeMatrix, TheDataSourceMatchesByItsWholeFileNameInAnyCase) {
  const struct {
    const char* documentSource;
    const char* requestSource;  // a file in the test folder
    bool asks;
  } cases[] = {
      {"file:///C:\\DATA\\CUST.TXT", "cust.txt", false},
      {"file:///C:/DATA/cust.txt", "CUST.TXT", false},
      {"file:///srv/shared/Cust.Txt", "CUST.TXT", false},
      {"file:///C:\\DATA\\ACUST.TXT", "CUST.TXT", true},  // was taken for CUST.TXT by its last letters
      {"file:///C:\\DATA\\CUST.TXT", "XCUST.TXT", true},
      {"file:///C:\\DATA\\CUST.TXT.BAK", "CUST.TXT", true},
      {"file:///C:\\CUST\\DATA.TXT", "CUST.TXT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.documentSource) + " against " + c.requestSource);
    // The request's file must exist; it is written under the case's own spelling.
    qx::test::WriteText(folder_ / c.requestSource, "First,Last\nAnn,Smith\n");
    const fs::path main = folder_ / "main.docx";
    qx::test::WriteDocx(main, qx::test::kLetterBody, Merge::kDataSource, c.documentSource);
    Messages messages;
    // With No, a mismatch shows as -4 and a match as 0.
    messages.answer = kAnswerNo;
    Watched server;
    MailMergeRequest request = Request(5, main);
    std::strcpy(request.dataSourcePath, (folder_ / c.requestSource).c_str());
    EXPECT_EQ(server.Automation().Run(&request), c.asks ? -4 : 0);
    EXPECT_EQ(messages.texts, c.asks ? std::vector<std::string>{kQuestion} : std::vector<std::string>{});
    fs::remove(folder_ / "main-merged.docx");
  }
}

TEST_F(MailMergeMatrix, AFailedPrintJobIsAFailedMerge) {
  // Overrides the fixture's "true" for this test only; its destructor runs first and puts "true"
  // back.
  Environment failingPrinter("QXOFFICE_LP", "false");
  const fs::path main = Write(Doc::kWithFields);
  const std::string before = qx::test::ReadBytes(main);
  Messages messages;
  Watched server;
  MailMergeRequest request = Request(4, main);
  // The merge has already run, so -5 here comes from the print command's exit status, which the
  // message reports with the command name.
  EXPECT_EQ(server.Automation().Run(&request), -5);
  EXPECT_EQ(messages.texts,
            std::vector<std::string>{"Word processor - The merged document could not be printed: false: exit status 1."});
  EXPECT_TRUE(server.Executed());
  EXPECT_TRUE(server.DocumentClosed());
  EXPECT_TRUE(server.Quit());
  EXPECT_TRUE(server.application.expired());
  EXPECT_EQ(qx::test::ReadBytes(main), before);
}

TEST_F(MailMergeMatrix, ARecordThatMakesMoreTextThanALetterCanHoldIsRefused) {
  // The second record's first name is 2.5 million characters: no letter.
  qx::test::WriteText(folder_ / "CUST.TXT", "First,Last,Email\nAnn,Smith,ann@example.com\n" +
                                                std::string(2'500'000, 'B') + ",Jones,bob@example.com\n");
  const std::string refused =
      "Word processor - Record 2 of the data source makes more than 2 million characters of text: nothing was merged.";
  // With no mail command, each message made would be left in the outbox folder, so an empty outbox
  // proves none was made.
  Environment outboxOnly("QXOFFICE_SENDMAIL", "");  // messages that were made would lie in the outbox
  for (int operation : {4, 5, 6}) {
    SCOPED_TRACE(operation);
    const fs::path main = Write(Doc::kWithFields);
    Messages messages;
    Watched server;
    MailMergeRequest request = Request(operation, main);
    EXPECT_EQ(server.Automation().Run(&request), -5);
    EXPECT_EQ(messages.texts, std::vector<std::string>{refused});
    EXPECT_TRUE(server.Quit());
    EXPECT_FALSE(fs::exists(folder_ / "main-merged.docx"));
    EXPECT_FALSE(fs::exists(folder_ / "outbox")) << "a message was made";
  }
}

TEST_F(MailMergeMatrix, ManyRecordsAreMergedInMemoryThatDoesNotGrowWithThem) {
  // Under the address sanitizer an address-space limit would measure the sanitizer's own
  // reservations rather than the merge.
  if (qxtest::kUnderAddressSanitizer) GTEST_SKIP() << "an address-space limit measures the sanitizer here";
  // Each record's copy of the letter holds 400 KB of hidden text (kept in
  // the document, never printed or mailed): 1,000 records held at once
  // would take 400 MB and more; merged, sent or written and released in
  // turn they need one record's copy.
  constexpr int kRecords = 600;
  // The vanish property hides the run, so it is kept in the document but never printed.
  const std::string body = qx::test::kLetterBody + "<w:p><w:r><w:rPr><w:vanish/></w:rPr><w:t>" +
                           std::string(250'000, 'h') + "</w:t></w:r></w:p>";
  std::string customers = "First,Last,Email\n";
  // Each record gets its own address, so each message lands in the outbox and their count can be
  // checked.
  for (int i = 1; i <= kRecords; ++i) {
    customers += "Ann" + std::to_string(i) + ",Smith,ann" + std::to_string(i) + "@example.com\n";
  }
  qx::test::WriteText(folder_ / "CUST.TXT", customers);
  const fs::path main = folder_ / "main.docx";
  qx::test::WriteDocx(main, body, Merge::kDataSource, "file://" + (folder_ / "CUST.TXT").string());
  // The print job is kept, to count its pages.
  qx::test::WriteText(folder_ / "lp", "#!/bin/sh\ncat > \"" + (folder_ / "printed.pdf").string() + "\"\n");
  // Without execute permission the automation could not run the script as its print command.
  fs::permissions(folder_ / "lp", fs::perms::owner_all);
  Environment keptJob("QXOFFICE_LP", (folder_ / "lp").string());
  Environment outboxOnly("QXOFFICE_SENDMAIL", "");

  const struct {
    int operation;
    const char* name;
  } cases[] = {{4, "to the printer"}, {5, "to a new document"}, {6, "to e-mail"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 64u << 20 is 67,108,864 bytes, or 64 MiB. run.how explains a run that did not finish.
    const qxtest::LimitedRun run = qxtest::RunWithMemoryHeadroom(64u << 20, [&] {
      Messages messages;
      Watched server;
      MailMergeRequest request = Request(c.operation, main);
      const int result = server.Automation().Run(&request);
      // Printing the collected messages shows the reason when a merge fails inside the limited
      // run.
      for (const std::string& text : messages.texts) std::fprintf(stderr, "%s\n", text.c_str());
      return result == 0;
    });
    EXPECT_TRUE(run.finished) << run.how;
  }
  // What was made holds every record.
  const std::string pdf = qx::test::ReadBytes(folder_ / "printed.pdf");
  // A PDF's page tree gives its page total as /Count, so 600 pages means one page for each record.
  EXPECT_NE(pdf.find("/Count " + std::to_string(kRecords)), std::string::npos) << "the print job's pages";
  EXPECT_TRUE(fs::exists(folder_ / "main-merged.docx"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "outbox"), fs::directory_iterator()), kRecords);
}

TEST_F(MailMergeMatrix, NullRequestsAndMailRecordsFailBeforeAnyServerStarts) {
  Messages messages;
  bool started = false;
  // The factory records whether it was ever called; a null check that comes too late would show up
  // as started.
  MailMergeAutomation automation([&](DispatchPtr* object) {
    started = true;
    *object = wordprocessor::CreateApplication();
    return kOk;
  });
  EXPECT_EQ(automation.Run(nullptr), -5);
  const fs::path main = Write(Doc::kWithFields);
  MailMergeRequest request = Request(6, main);
  // An e-mail merge needs the mail record for its subject and address field.
  request.mailRecord = nullptr;
  EXPECT_EQ(automation.Run(&request), -5);
  EXPECT_FALSE(started);
  EXPECT_EQ(messages.texts, (std::vector<std::string>{
                                "The mail merge was called without a request.",
                                "The merge to e-mail was called without its mail record (subject and address field).",
                            }));
  EXPECT_FALSE(fs::exists(folder_ / "outbox"));
}

TEST_F(MailMergeMatrix, AServerThatCannotStartGivesMinusOneWithoutAMessage) {
  Messages messages;
  // Every operation, even one that needs no document, must report a server that cannot start as -1
  // and say nothing.
  MailMergeAutomation automation([](DispatchPtr*) { return kClassNotFound; });
  for (int operation = 0; operation <= 8; ++operation) {
    MailMergeRequest request = Request(operation, Write(Doc::kWithFields));
    EXPECT_EQ(automation.Run(&request), -1) << operation;
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(MailMergeMatrix, TheProgramsVersionPicksTheFormOfEachCall) {
  const struct {
    const char* version;
    // The member ids expected for each version: creating, opening, attaching the data source and
    // inserting a date.
    DispId add, open, openDataSource, insertDateTime;
  } cases[] = {
      {"8.0", member::kAddVersion8, member::kOpenVersion8, member::kOpenDataSourceVersion8,
       member::kInsertDateTimeVersion8},
      {"9.0", member::kAdd, member::kOpen, member::kOpenDataSourceVersion8, member::kInsertDateTime},
      {"15.0", member::kAdd, member::kOpen, member::kOpenDataSource, member::kInsertDateTime},
      {"18.0", member::kAdd, member::kOpen, member::kOpenDataSource, member::kInsertDateTime},  // not "8."
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Messages messages;
    const fs::path main = folder_ / "new.docx";
    {
      Watched server;
      server.version = c.version;
      // Operation 3 makes a new main document at a path that does not exist yet, so creation is
      // the only call on that object.
      MailMergeRequest request = Request(3, main);
      ASSERT_EQ(server.Automation().Run(&request), 0);
      const std::vector<DispId> documents = server.MembersOf("app/6");
      ASSERT_EQ(documents.size(), 1u);
      EXPECT_EQ(documents[0], c.add);
      const std::vector<DispId> selection = server.MembersOf("app/5");
      // The new document gets two date insertions, both in the version's form.
      EXPECT_EQ(std::count(selection.begin(), selection.end(), c.insertDateTime), 2);
      // The merge object is named by the creating call's id followed by member 27, so the path
      // depends on which form of creation was used.
      const std::vector<DispId> merge = server.MembersOf("app/6/" + std::to_string(c.add) + "/27");
      EXPECT_EQ(std::count(merge.begin(), merge.end(), c.openDataSource), 1);
    }
    {
      // The new main document has no fields yet: one merge field makes it
      // ready to merge.
      qx::test::WriteDocx(main, qx::test::kLetterBody, Merge::kDataSource,
                          "file://" + (folder_ / "CUST.TXT").string());
      Watched server;
      server.version = c.version;
      MailMergeRequest request = Request(5, main);
      ASSERT_EQ(server.Automation().Run(&request), 0);
      EXPECT_EQ(server.MembersOf("app/6"), std::vector<DispId>{c.open});
      const std::vector<DispId> merge = server.MembersOf("app/6/" + std::to_string(c.open) + "/27");
      EXPECT_EQ(std::count(merge.begin(), merge.end(), c.openDataSource), 1);
      // Removed so the next version's merge starts without this one's output.
      fs::remove(folder_ / "new-merged.docx");
    }
    EXPECT_TRUE(messages.texts.empty());
  }
}

}  // namespace
