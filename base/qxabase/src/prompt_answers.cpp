// Remembered answers, kept per user in the registry values.
#include "qxabase/prompt_answers.h"

#include <cstring>
#include <string>
#include <string_view>

#include "qxabase/app_block.h"
#include "qxabase/messages.h"
#include "qxwreg.h"

// The store holds only the trimmed user name that begins every value name. Reads and writes go
// through RegGetString and RegSetString, so BtrvStoreClose has nothing to do and only
// BtrvStoreFree releases the store.
struct BtrvStore {
  std::string user;
};

namespace {

// The registry section that every remembered answer is read from and written to.
constexpr char kSection[] = "RememberedAnswers";

// Drops leading blanks and trailing blanks or NULs; a null pointer gives an empty string. For
// example, "  AR \0" becomes "AR".
std::string Trimmed(const char* text) {
  std::string_view t(text ? text : "");
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
  return std::string(t);
}

// The value name of one answer: user, program and question, with the
// characters a registry name may not hold replaced.
std::string ValueName(const BtrvStore& store, const char* program, const char* question) {
  // For example, user "clerk", program "AR " and question "Post=1" give "clerk.AR.Post_1".
  std::string name = store.user + "." + Trimmed(program) + "." + Trimmed(question);
  for (char& c : name)
    if (c == '[' || c == ']' || c == '=' || c == '\r' || c == '\n') c = '_';
  return name;
}

}  // namespace

BtrvStore* PromptAnswerOpen() {
  // Without a registry file path no answer can be kept, so no store is made and the caller gets
  // null.
  if (*RegFilePath() == '\0') return nullptr;
  try {
    auto* store = new BtrvStore;
    const SharedAppBlock* app = SharedAppBlockGet();
    // userName may fill its field with no terminating NUL, so strnlen bounds it to the field's
    // size.
    store->user = Trimmed(std::string(app->userName, strnlen(app->userName, sizeof app->userName)).c_str());
    // A blank user name becomes "user", so no value name begins with a bare dot.
    if (store->user.empty()) store->user = "user";
    return store;
  } catch (...) {
    return nullptr;
  }
}

int PromptAnswerGet(const char* program, const char* question, BtrvStore* store, PromptAnswerBlock* answer,
                    int /*reserved*/) {
  // The answer is cleared before the other arguments are checked, so any failure leaves it empty.
  // A value that is not found reads as the default "".
  if (answer == nullptr) return -1;
  *answer = PromptAnswerBlock{};
  if (store == nullptr || program == nullptr || question == nullptr) return -1;
  try {
    RegGetString(kSection, ValueName(*store, program, question).c_str(), "", answer->answer,
                 sizeof answer->answer);
    return 0;
  } catch (...) {
    return -1;
  }
}

int PromptAnswerSet(const char* program, const char* question, BtrvStore* store,
                    const PromptAnswerBlock* answer) {
  if (store == nullptr || program == nullptr || question == nullptr || answer == nullptr) return -1;
  // The answer field may be unterminated, so strnlen bounds it. An answer that is blank once
  // trimmed is refused, not stored.
  const std::string value = Trimmed(std::string(answer->answer, strnlen(answer->answer, sizeof answer->answer)).c_str());
  if (value.empty()) return -1;
  try {
    // Only a 0 from RegSetString counts as stored; any other result, or an exception, gives -1.
    return RegSetString(kSection, ValueName(*store, program, question).c_str(), value.c_str()) == 0 ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

// Button 1 answers yes. Button 2 answers yes and sets remember. Any other button returns 1 with
// the answer cleared. With a null `answer` the result goes to the local scratch block.
int PromptAsk(int messageNumber, PromptAnswerBlock* answer) {
  PromptAnswerBlock scratch;
  PromptAnswerBlock& a = answer ? *answer : scratch;
  a = PromptAnswerBlock{};
  const int pressed = MsgAsk(messageNumber, 0, nullptr, nullptr, kCaptionQuestion);
  if (pressed != 1 && pressed != 2) return 1;
  a.answer[0] = 'Y';
  a.remember = pressed == 2 ? 1 : 0;
  return 0;
}

// Nothing is released here; BtrvStoreFree deletes the store.
void BtrvStoreClose(BtrvStore*) {}

void BtrvStoreFree(BtrvStore* store) { delete store; }
