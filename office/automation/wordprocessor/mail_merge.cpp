// The MailMerge object of a document, its DataSource and Fields, and the
// merge itself to a new document, the printer or e-mail.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>

#include "automation/messages.h"
#include "automation/wordprocessor/files.h"
#include "automation/wordprocessor/mail.h"
#include "automation/wordprocessor/objects.h"
#include "automation/wordprocessor/pdf_file.h"
#include "automation/wordprocessor/printer.h"
#include "qxsys/print_problems.h"
#include "automation/wordprocessor/text.h"

namespace qx::automation::wordprocessor {

namespace {

// The media type of each letter sent as an attachment when MailAsAttachment is set.
constexpr const char* kDocxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// Answers only a get of Count: the number of merge fields in the main document. Any other member
// ends in NoSuchMember.
class FieldsObject final : public WordProcessorObject {
 public:
  explicit FieldsObject(std::shared_ptr<DocumentState> document) : document_(std::move(document)) {}

 protected:
  Variant Answer(const ArgList& args) override {
    RequireOpen(*document_);
    if (args.member() != member::kCount) args.NoSuchMember();
    args.ExpectGet();
    return Variant::I4(static_cast<std::int32_t>(document_->Document().MergeFields().size()));
  }

 private:
  std::shared_ptr<DocumentState> document_;
};

// Holds the DocumentState through shared_ptr, so a record range put here is the one Execute later
// reads, even after this object is gone.
class DataSourceObject final : public WordProcessorObject {
 public:
  explicit DataSourceObject(std::shared_ptr<DocumentState> document) : document_(std::move(document)) {}

 protected:
  Variant Answer(const ArgList& args) override {
    RequireOpen(*document_);
    switch (args.member()) {
      case member::kName:
        args.ExpectGet();
        return Variant::Bstr(document_->Document().DataSourceName());
      case member::kFirstRecord:
        // One member serves both as a get and as a put; the value of a put is the argument at
        // ValueIndex.
        if (!args.IsPut()) {
          args.ExpectGet();
          return Variant::I4(document_->firstRecord);
        }
        args.ExpectPut();
        // A first record past the last record is accepted here; Execute refuses the empty range
        // only when the merge runs.
        document_->firstRecord = RecordNumber(args, false);
        return {};
      case member::kLastRecord:
        if (!args.IsPut()) {
          args.ExpectGet();
          return Variant::I4(document_->lastRecord);
        }
        args.ExpectPut();
        document_->lastRecord = RecordNumber(args, true);
        return {};
    }
    args.NoSuchMember();
  }

 private:
  // Accepts 1 or more for either end. Only LastRecord also accepts kLastRecordOfSource, which
  // Execute reads as the end of the source. For example, FirstRecord = 0 is refused, while
  // LastRecord = kLastRecordOfSource is stored as it is.
  static int RecordNumber(const ArgList& args, bool last) {
    const std::int32_t number = args.I4(args.ValueIndex());
    if (number >= 1 || (last && number == kLastRecordOfSource)) return number;
    throw Fault::Refused("Record numbers start at 1" +
                         std::string(last ? " (or -16 for the last record of the data source)." : "."));
  }

  std::shared_ptr<DocumentState> document_;
};

// The document's MailMerge object. Every setting lives in the shared DocumentState, so each new
// MailMerge, DataSource or Fields object made for the same document sees the same values. Execute
// reads them to pick the records and the destination.
class MailMergeObject final : public WordProcessorObject {
 public:
  MailMergeObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<DocumentState> document)
      : application_(std::move(application)), document_(std::move(document)) {}

 protected:
  Variant Answer(const ArgList& args) override {
    // Runs before the member switch, so every member, gets included, is refused on a closed
    // document.
    RequireOpen(*document_);
    WordDocument& document = document_->Document();
    switch (args.member()) {
      case member::kMainDocumentType:
        if (!args.IsPut()) {
          args.ExpectGet();
          return Variant::I4(document.MainDocumentType());
        }
        args.ExpectPut();
        SetMainDocumentType(args.I4(args.ValueIndex()));
        return {};
      case member::kState:
        args.ExpectGet();
        // A negative main document type means a normal document. Otherwise the state depends on
        // whether a data source name is attached: form letters with no source give
        // kStateMainDocumentOnly.
        if (document.MainDocumentType() < 0) return Variant::I4(kStateNormalDocument);
        return Variant::I4(document.DataSourceName().empty() ? kStateMainDocumentOnly : kStateMainAndDataSource);
      case member::kDestination:
        if (!args.IsPut()) {
          args.ExpectGet();
          return Variant::I4(document_->destination);
        }
        args.ExpectPut();
        SetDestination(args.I4(args.ValueIndex()));
        return {};
      case member::kDataSource:
        args.ExpectGet();
        // Each get makes a new child object over the same DocumentState rather than over a copy of
        // it.
        return Variant::Object(std::make_shared<DataSourceObject>(document_));
      case member::kFields:
        args.ExpectGet();
        return Variant::Object(std::make_shared<FieldsObject>(document_));
      case member::kSuppressBlankLines: return Flag(args, &document_->suppressBlankLines);
      case member::kMailAsAttachment: return Flag(args, &document_->mailAsAttachment);
      case member::kMailAddressFieldName: return Text(args, &document_->mailAddressFieldName);
      case member::kMailSubject: return Text(args, &document_->mailSubject);
      // The older form takes at most 14 arguments. The newer one adds OpenExclusive at index 14
      // and SubType at index 15.
      case member::kOpenDataSourceVersion8:
        args.ExpectMethod(1, 14);
        OpenDataSource(args);
        return {};
      case member::kOpenDataSource:
        args.ExpectMethod(1, 16);
        // Read only so that a value of the wrong type is refused; the value itself is ignored.
        if (args.Present(14)) args.Bool(14);
        // An empty variant counts as absent, so a SubType of 0 or empty passes.
        if (args.Present(15) && args.Arg(15).type() != VarType::kEmpty && args.I4(15) != 0) {
          throw Fault::Refused("Only delimited text files can be data sources (subtype 0).");
        }
        OpenDataSource(args);
        return {};
      case member::kEditMainDocument:
        args.ExpectMethod(0, 0);
        if (document.MainDocumentType() < 0) throw Fault::Refused("The document is not a mail-merge main document.");
        return {};
      case member::kExecute:
        args.ExpectMethod(0, 1);
        if (args.Present(0)) args.Bool(0);  // Pause: there is nothing to pause for
        Execute();
        return {};
    }
    args.NoSuchMember();
  }

 private:
  // Flag and Text give get/put access to one plain setting, reached by a pointer into
  // DocumentState.
  static Variant Flag(const ArgList& args, bool* value) {
    if (!args.IsPut()) {
      args.ExpectGet();
      return Variant::Boolean(*value);
    }
    args.ExpectPut();
    *value = args.Bool(args.ValueIndex());
    return {};
  }

  static Variant Text(const ArgList& args, std::string* value) {
    if (!args.IsPut()) {
      args.ExpectGet();
      return Variant::Bstr(*value);
    }
    args.ExpectPut();
    *value = args.Text(args.ValueIndex());
    return {};
  }

  // After the type is put back to kNotAMergeDocument, the cached records are dropped. A later
  // Execute therefore reads the source again from its file.
  void SetMainDocumentType(int type) {
    if (type != kNotAMergeDocument && type != kFormLetters) {
      throw Fault::Refused("Only form letters are supported (main document type 0).");
    }
    document_->Document().SetMainDocumentType(type);
    if (type == kNotAMergeDocument) document_->data.reset();
  }

  // The value goes both to DocumentState, which Execute switches on, and to the document.
  void SetDestination(int destination) {
    if (destination != kToNewDocument && destination != kToPrinter && destination != kToEmail) {
      throw Fault::Refused("A merge goes to a new document (0), the printer (1) or e-mail (2).");
    }
    document_->destination = destination;
    document_->Document().SetDestination(destination);
  }

  // OpenDataSource (Name, Format, ConfirmConversions, ReadOnly, LinkToSource,
  // AddToRecentFiles, PasswordDocument, PasswordTemplate, Revert,
  // WritePasswordDocument, WritePasswordTemplate, Connection, SQLStatement,
  // SQLStatement1 [, OpenExclusive, SubType]).
  void OpenDataSource(const ArgList& args) {
    // The argument indices below follow the order listed above.
    const std::string name = args.Text(0);
    if (name.empty()) throw Fault::Refused("The data source's file name is empty.");
    if (args.Present(1) && args.I4(1) != kOpenFormatAuto) {
      throw Fault::Refused("Data sources are delimited text files (format 0).");
    }
    // These Boolean arguments are read only so that a wrong type is refused; their values are
    // ignored.
    for (std::size_t i : {2, 3, 4, 5, 8}) {
      if (args.Present(i)) args.Bool(i);
    }
    // The password arguments are accepted only when absent or empty.
    for (std::size_t i : {6, 7, 9, 10}) {
      if (args.Present(i) && !args.Text(i).empty()) throw Fault::Refused("Passwords are not supported.");
    }
    for (std::size_t i : {11, 12, 13}) {
      if (args.Present(i) && !args.Text(i).empty()) {
        throw Fault::Refused("Only delimited text files can be data sources: connections and queries are not.");
      }
    }
    // The source is read completely before anything is stored. A read error therefore leaves the
    // previous source, its records and its range untouched.
    const std::string path = AbsolutePath(name);
    DataSource data;
    if (std::string error = ReadDataSource(path, &data); !error.empty()) throw Fault::Refused(error);
    document_->Document().AttachDataSource(path);
    document_->data = std::move(data);
    // Attaching a source resets the range to the whole source.
    document_->firstRecord = 1;
    document_->lastRecord = kLastRecordOfSource;
  }

  // ---- the merge ----

  void Execute() {
    WordDocument& document = document_->Document();
    const std::string source = document.DataSourceName();
    if (document.MainDocumentType() < 0 || source.empty()) {
      throw Fault::Refused("The document is not a mail-merge main document with a data source.");
    }
    // No records are cached when the type was reset since the source was attached, or when the
    // document came with a source already named. In either case they are read from the stored name
    // and kept.
    if (!document_->data) {
      DataSource data;
      if (std::string error = ReadDataSource(source, &data); !error.empty()) throw Fault::Refused(error);
      document_->data = std::move(data);
    }
    const DataSource& data = *document_->data;
    const std::size_t count = data.records.size();
    if (count == 0) throw Fault::Refused("The data source \"" + source + "\" has no records.");
    // Worked example with 10 records. FirstRecord 3 and LastRecord kLastRecordOfSource give 3..10,
    // passed on as indices 2..9. LastRecord 25 is clamped to 10. FirstRecord 12 makes first
    // greater than last and is refused.
    const std::size_t first = static_cast<std::size_t>(std::max(document_->firstRecord, 1));
    const std::size_t last = document_->lastRecord == kLastRecordOfSource
                                 ? count
                                 : std::min(static_cast<std::size_t>(document_->lastRecord), count);
    if (first > last) {
      throw Fault::Refused("The data source \"" + source + "\" has no records from record " + std::to_string(first) +
                           " on.");
    }
    // The merge methods take zero-based, inclusive record indices.
    switch (document_->destination) {
      case kToNewDocument: MergeToNewDocument(data, first - 1, last - 1); return;
      case kToPrinter: MergeToPrinter(data, first - 1, last - 1); return;
      case kToEmail: MergeToEmail(data, first - 1, last - 1); return;
    }
  }

  // Merges records first..last (zero-based, inclusive) into a new in-memory document. The merge's
  // error text becomes the refusal.
  std::unique_ptr<WordDocument> Merged(const DataSource& data, std::size_t first, std::size_t last) const {
    std::string error;
    auto merged = document_->Document().Merge(data, first, last, document_->suppressBlankLines, &error);
    if (!merged) throw Fault::Refused(error);
    return merged;
  }

  // The file stem of the main document, or "Document" when it was never saved. It names the merged
  // file, the PDF title and each attachment.
  std::string DocumentName() const {
    return document_->path.empty() ? std::string("Document") : FileStem(document_->path);
  }

  // The merged document is written beside the main document under a name
  // of its own ("letter-merged.docx", "letter-merged-2.docx", ...) one
  // record at a time, and becomes the active document, shown with the
  // application; it is read back from its file only when it is worked on.
  void MergeToNewDocument(const DataSource& data, std::size_t first, std::size_t last) {
    // A main document that was never saved has its merged file written in the current folder.
    const std::string folder = document_->path.empty() ? AbsolutePath(".") : FolderOf(document_->path);
    std::string path;
    std::string refusal;
    // WriteNewFile calls this with a temporary path. The lambda notes whether the error came from
    // the merge refusing a record, as opposed to the file itself failing, so that the two cases
    // are reported with different messages.
    const auto write = [&](const std::string& temporary) {
      bool refused = false;
      std::string error = document_->Document().WriteMerge(data, first, last, document_->suppressBlankLines,
                                                            temporary, &refused);
      if (refused) refusal = error;
      return error;
    };
    // WriteNewFile picks the free name and stores it in path.
    if (std::string error = WriteNewFile(folder, DocumentName() + "-merged", ".docx", write, &path); !error.empty()) {
      if (!refusal.empty()) throw Fault::Refused(refusal);
      throw Fault::Refused("The merged document could not be saved: " + error);
    }
    // The new DocumentState has no WordDocument: Document() reads it from path the first time it
    // is needed. Being pushed last, it becomes the active document.
    auto state = std::make_shared<DocumentState>();
    state->path = path;
    state->shown = true;
    application_->documents.push_back(std::move(state));
  }

  // The letters are merged one record at a time and laid out into a PDF
  // file that is written as its pages are done (an unnamed temporary file),
  // then handed to the print command: the memory needed is one letter's
  // whatever the number of records.  A record that cannot be merged stops
  // the merge before anything is printed.
  void MergeToPrinter(const DataSource& data, std::size_t first, std::size_t last) {
    // The unique_ptr's deleter closes the temporary file on every way out, refusals included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    if (!file) {
      throw Fault::Refused(std::string("The merged document could not be printed: no temporary file could be made (") +
                           std::strerror(errno) + ").");
    }
    // The descriptor is what both the PDF writer and PrintPdf use; the FILE itself is never read
    // or written.
    const int fd = ::fileno(file.get());
    try {
      std::optional<PdfWriter> writer;
      for (std::size_t r = first; r <= last; ++r) {
        // Each record is merged alone, and its layout is added and then dropped. The writer is
        // made at the first record, so that letter's page setup serves the whole PDF.
        const FlowDocument flow = Merged(data, r, r)->Flow();
        if (!writer) writer.emplace(fd, flow.page, DocumentName());
        else writer->NewPage();
        writer->Add(flow);
      }
      // The writer is always set here, because Execute passes first <= last and the loop runs at
      // least once.
      writer->Finish();
    } catch (const std::runtime_error& e) {
      throw Fault::Refused(std::string("The merged document could not be printed: ") + e.what() + ".");
    }
    // The writer left the offset at the end of the file; the print command needs to read from the
    // start.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      throw Fault::Refused(std::string("The merged document could not be printed: ") + std::strerror(errno) + ".");
    }
    if (std::string error = PrintPdf(fd, DocumentName()); !error.empty()) {
      // What to set up in CUPS follows when lp said no printer could take it.
      std::string text = "The merged document could not be printed: " + error;
      if (std::string advice = qxsys::PrintProblemAdvice(error); !advice.empty()) text += " " + advice;
      throw Fault::Refused(text);
    }
  }

  // Three passes over the range: count the valid addresses, test-merge every record, then send one
  // message per valid address.
  void MergeToEmail(const DataSource& data, std::size_t first, std::size_t last) {
    const std::string& fieldName = document_->mailAddressFieldName;
    if (fieldName.empty()) throw Fault::Refused("No data-source field is named for the e-mail addresses.");
    const int field = data.FieldIndex(fieldName);
    if (field < 0) {
      throw Fault::Refused("The data source has no field \"" + fieldName + "\" for the e-mail addresses.");
    }
    // Which records get no message is counted (the first 20 named); the
    // addresses are read again as each message is sent, so nothing is kept
    // per record.
    const auto mailbox = [&](std::size_t r, MailAddress* out) {
      // The field index was checked to be non-negative above, so the cast is in range.
      return ParseMailAddress(data.records[r][static_cast<std::size_t>(field)], out);
    };
    std::size_t recipients = 0, leftOut = 0;
    std::string leftOutNumbers;
    for (std::size_t r = first; r <= last; ++r) {
      MailAddress address;
      if (mailbox(r, &address)) {
        ++recipients;
      } else if (++leftOut <= 20) {
        leftOutNumbers += (leftOut > 1 ? ", " : "") + std::to_string(r + 1);
      }
    }
    if (leftOut > 20) leftOutNumbers += ", ...";
    if (recipients == 0) {
      throw Fault::Refused("No record has a valid e-mail address in the field \"" + fieldName +
                           "\": no message was made.");
    }
    // A merge field the data source lacks, or a record that makes more text
    // than a letter holds, stops the merge before anything is sent.  Each
    // record's letter is made and dropped in turn, so that the check, like
    // the sending, needs the memory of one letter however many are sent.
    for (std::size_t r = first; r <= last; ++r) Merged(data, r, r);

    const MailSettings settings = MailSettings::FromEnvironment();
    std::size_t sent = 0;
    for (std::size_t r = first; r <= last; ++r) {
      MailMessage message;
      // Records without a valid address are skipped here and reported after the loop.
      if (!mailbox(r, &message.to)) continue;
      auto merged = Merged(data, r, r);
      message.from = settings.from;
      message.subject = document_->mailSubject;
      // The letter is sent either as docx bytes in an attachment or as the plain text of its
      // layout in the body.
      if (document_->mailAsAttachment) {
        MailAttachment attachment{DocumentName() + ".docx", kDocxType, {}};
        if (std::string error = merged->Write(&attachment.bytes); !error.empty()) throw Fault::Refused(error);
        message.attachment = std::move(attachment);
      } else {
        message.body = PlainText(merged->Flow());
      }
      const std::time_t clock = std::time(nullptr);
      std::tm now{};
      localtime_r(&clock, &now);
      std::string outboxFile;
      const std::string error =
          DeliverMessage(settings, message.to.address, ComposeMessage(message, now, NewMessageId()), r + 1, &outboxFile);
      // A failure stops the loop. Messages already delivered stay sent, and the refusal says how
      // many there were.
      if (!error.empty()) {
        throw Fault::Refused("The message to " + message.to.address + " (record " + std::to_string(r + 1) +
                             ") could not be sent: " + error +
                             (sent ? " " + std::to_string(sent) + " message(s) before it were sent." : ""));
      }
      ++sent;
    }
    // With no mail command set, the messages are written to the outbox folder; the user is told
    // where.
    if (settings.sendmail.empty()) {
      ShowMessage("No mail command is set up (QXOFFICE_SENDMAIL), so the " + std::to_string(sent) +
                  " message(s) were written to the outbox folder \"" + settings.outbox + "\".");
    }
    if (leftOut > 0) {
      ShowMessage(std::to_string(leftOut) + " record(s) have no valid e-mail address in the field \"" + fieldName +
                      "\" and got no message: record " + leftOutNumbers + ".",
                  kMessageOk | kMessageIconExclamation);
    }
  }

  std::shared_ptr<ApplicationState> application_;
  std::shared_ptr<DocumentState> document_;
};

}  // namespace

// The only way code outside this file obtains a MailMerge object. The application state is kept so
// that a merge to a new document can add that document to the application's list.
DispatchPtr MakeMailMerge(std::shared_ptr<ApplicationState> application, std::shared_ptr<DocumentState> document) {
  return std::make_shared<MailMergeObject>(std::move(application), std::move(document));
}

}  // namespace qx::automation::wordprocessor
