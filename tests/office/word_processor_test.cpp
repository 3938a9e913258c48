// The word-processor server's own rules: data sources, merge-field
// instructions, date pictures, e-mail addresses, the merge of a document's
// body, its merge settings, and the printer's PDF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <ctime>
#include <string>
#include <vector>

#include "automation/wordprocessor/data_source.h"
#include "automation/wordprocessor/date_time_format.h"
#include "automation/wordprocessor/docx_package.h"
#include "automation/wordprocessor/mail.h"
#include "automation/wordprocessor/merge_field.h"
#include "automation/wordprocessor/pdf_file.h"
#include "automation/wordprocessor/word_document.h"
#include "fontconfig_leaks.h"
#include "mail_merge_fixture.h"

namespace {

using namespace qx::automation::wordprocessor;
using Rows = std::vector<std::vector<std::string>>;

// Each case gives raw file text with the field names and records it must yield. In the second case
// the header line has a tab outside quotes, so tabs separate fields and the commas in "b, c" and
// "2,3" stay inside values. The byte-order mark is dropped before the first name. A CR LF kept
// inside a quoted value survives as it stands, while "1,2,," loses only the empty trailing values.
TEST(DataSource, ReadsDelimitedTextAsSpreadsheetsWriteIt) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> fields;
    Rows records;
  } cases[] = {
      {"commas, LF", "a,b\n1,2\n", {"a", "b"}, {{"1", "2"}}},
      {"tabs, CR LF, byte-order mark", "\xEF\xBB\xBF" "a\tb, c\r\n1\t2,3\r\n", {"a", "b, c"}, {{"1", "2,3"}}},
      {"quotes as in RFC 4180", "a,b\n\"x, \"\"y\"\"\",\"two\r\nlines\"\n", {"a", "b"}, {{"x, \"y\"", "two\r\nlines"}}},
      {"a tab inside quotes does not make the file tab-separated", "\"a\tb\",c\n1,2\n", {"a\tb", "c"}, {{"1", "2"}}},
      {"no line end after the last record", "a\n1", {"a"}, {{"1"}}},
      {"empty lines are skipped", "a,b\n\n1,2\r\n\r\n", {"a", "b"}, {{"1", "2"}}},
      {"missing values are empty", "a,b,c\n1\n", {"a", "b", "c"}, {{"1", "", ""}}},
      {"empty values beyond the header are dropped", "a,b\n1,2,,\n", {"a", "b"}, {{"1", "2"}}},
      {"blanks around header names", " a , b\n1,2\n", {"a", "b"}, {{"1", "2"}}},
      {"a header alone", "a,b\n", {"a", "b"}, {}},
      {"CR line ends", "a\r1\r", {"a"}, {{"1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataSource data;
    // The empty file name is allowed here because no error is expected, and an empty string back
    // means success. ASSERT ends the whole test on the first failing case, so later cases go
    // unchecked after a parse failure.
    ASSERT_EQ(ParseDataSource(c.text, "", &data), "");
    EXPECT_EQ(data.fields, c.fields);
    EXPECT_EQ(data.records, c.records);
  }
}

TEST(DataSource, RefusesWhatItCannotReadSayingWhere) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "The data source \"cust.txt\" is empty: its first line must name the fields."},
      {"a,b\n1,2\n\"open,3\n4,5\n", "The data source \"cust.txt\", line 3, has a quoted field that is never closed."},
      {"a,b\n\"x\"y,2\n", "The data source \"cust.txt\", line 2, has text after the closing quote of a field."},
      {"a,b\n1,2\n1,2,3\n", "The data source \"cust.txt\", line 3, has 3 fields; the first line names 2."},
      {"a\n\"two\nlines\"\nx\xE9y\n",
       "The data source \"cust.txt\", line 4, is not UTF-8 text: save it with the UTF-8 encoding."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DataSource data;
    data.fields = {"kept"};
    EXPECT_EQ(ParseDataSource(c.text, "cust.txt", &data), c.message);
    EXPECT_EQ(data.fields, std::vector<std::string>{"kept"});
  }
}

// The lookup ignores case and trims blanks around the wanted name, so " e-mail " finds "E-Mail" at
// index 1. "FIRST" matches both "First" and "first", and the earlier index 0 wins. Punctuation is
// not folded, so "Email" finds nothing and the result is -1.
TEST(DataSource, FindsFieldsWithoutRegardToCase) {
  DataSource data;
  data.fields = {"First", "E-Mail", "first", ""};
  EXPECT_EQ(data.FieldIndex("FIRST"), 0);
  EXPECT_EQ(data.FieldIndex(" e-mail "), 1);
  EXPECT_EQ(data.FieldIndex("Email"), -1);
  // A column without a heading is named by no field, a blank name least of all.
  EXPECT_EQ(data.FieldIndex(""), -1);
  EXPECT_EQ(data.FieldIndex("  "), -1);
}

// Each case gives an instruction, whether it is a merge field at all, the name read, a record
// value and the text the field shows for it. The keyword is matched without regard to case but
// only as a whole unquoted word, so "MERGEFIELDS" and "\"MERGEFIELD\"" are not merge fields. \*
// MERGEFORMAT leaves the value as it is. \b and \f wrap the value only when it is non-empty: "Dr"
// gives "Dear Dr,", while "" gives "".
TEST(MergeField, ReadsTheInstructionsWordProcessorsWrite) {
  const struct {
    const char* instruction;
    bool merge;
    const char* name;
    const char* value;
    const char* text;
  } cases[] = {
      {" MERGEFIELD First ", true, "First", "ann", "ann"},
      {"mergefield  \"First Name\"  \\* MERGEFORMAT", true, "First Name", "ann", "ann"},
      {"MERGEFIELD Last \\* Upper", true, "Last", "van dyke", "VAN DYKE"},
      {"MERGEFIELD Last \\* Lower", true, "Last", "VAN Dyke", "van dyke"},
      {"MERGEFIELD Last \\* Caps", true, "Last", "van dyke", "Van Dyke"},
      {"MERGEFIELD Last \\* FirstCap", true, "Last", "van dyke", "Van dyke"},
      // Letters beyond ASCII change case too; bytes that are no UTF-8 stay.
      {"MERGEFIELD Name \\* Upper", true, "Name", "élodie müller-ñúñez æsir", "ÉLODIE MÜLLER-ÑÚÑEZ ÆSIR"},
      {"MERGEFIELD Name \\* Lower", true, "Name", "ÉLODIE ÆSIR ΑΒΓ", "élodie æsir αβγ"},
      {"MERGEFIELD Name \\* FirstCap", true, "Name", " élodie müller", " Élodie müller"},
      {"MERGEFIELD Name \\* Caps", true, "Name", "élodie müller-ñ", "Élodie Müller-ñ"},
      {"MERGEFIELD Name \\* Upper", true, "Name", "a\xff\xc3" "b", "A\xff\xc3" "B"},
      {"MERGEFIELD Title \\b \"Dear \" \\f \",\"", true, "Title", "Dr", "Dear Dr,"},
      {"MERGEFIELD Title \\b \"Dear \" \\f \",\"", true, "Title", "", ""},
      {"MERGEFIELD \"Say \\\"hi\\\"\"", true, "Say \"hi\"", "x", "x"},
      {"MERGEFIELD", true, "", "x", "x"},
      {" DATE \\@ \"M/d/yyyy\" ", false, "", "", ""},
      {"MERGEFIELDS x", false, "", "", ""},
      {"\"MERGEFIELD\" x", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instruction);
    MergeField field;
    ASSERT_EQ(ParseMergeField(c.instruction, &field), c.merge);
    // The name and text mean nothing for an instruction that is not a merge field, so only the
    // parse result is checked for those cases.
    if (!c.merge) continue;
    EXPECT_EQ(field.name, c.name);
    EXPECT_EQ(MergeFieldText(field, c.value), c.text);
  }
}

// The fixed moment is 2 March 2009, 15:07:09. tm_year counts from 1900 and tm_mon from 0, so 2 is
// March, and tm_wday is set to 1 to match that Monday. In the pictures, dddd/ddd give the full or
// short weekday, dd/d the padded or bare day, MMMM/MMM/M the month as name, short name or number,
// and yyyy/yy the year. h/hh give a 12-hour clock, HH a 24-hour clock, am/pm keeps the case
// written in the picture, and single-quoted text is copied as it is.
TEST(DateTimeFormat, WritesDatePicturesInEnglish) {
  std::tm time{};
  time.tm_year = 2009 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 2;
  time.tm_wday = 1;
  time.tm_hour = 15;
  time.tm_min = 7;
  time.tm_sec = 9;
  const struct {
    const char* picture;
    const char* text;
  } cases[] = {
      {"dddd, MMMM dd, yyyy", "Monday, March 02, 2009"},
      {"h:mm:ss am/pm", "3:07:09 pm"},
      {"hh:mm AM/PM", "03:07 PM"},
      {"HH:mm", "15:07"},
      {"ddd d MMM yy", "Mon 2 Mar 09"},
      {"M/d/yyyy", "3/2/2009"},
      {"'Day' d", "Day 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.picture, time), c.text) << c.picture;
  // A 12-hour clock has no hour 0, so midnight shows as "12 am" and noon as "12 pm", not "0 am"
  // and "0 pm".
  time.tm_hour = 0;
  EXPECT_EQ(FormatDateTime("h am/pm", time), "12 am");
  time.tm_hour = 12;
  EXPECT_EQ(FormatDateTime("h am/pm", time), "12 pm");
}

// Each case gives a field value, whether it is taken, and the address and display name it yields.
// A display name may be plain, quoted so that it can hold a comma, raw UTF-8, or an encoded word
// that is decoded to UTF-8. Refused are missing or empty parts, a doubled "@", empty or hyphen-led
// domain labels, a leading dot, blanks inside the address, an unclosed angle bracket, more than
// one address, and any line end followed by further text.
TEST(MailAddress, TakesAddressesAndRefusesWhatCouldAddHeaders) {
  const struct {
    const char* field;
    bool valid;
    const char* address;
    const char* name;
  } cases[] = {
      {"ann@example.com", true, "ann@example.com", ""},
      {"  ann.o'neil+mail@mail.example.co.uk ", true, "ann.o'neil+mail@mail.example.co.uk", ""},
      {"Ann Smith <ann@example.com>", true, "ann@example.com", "Ann Smith"},
      {"\"Smith, Ann\" <ann@example.com>", true, "ann@example.com", "Smith, Ann"},
      {"Zo\xC3\xAB <zoe@example.com>", true, "zoe@example.com", "Zo\xC3\xAB"},
      {"=?UTF-8?B?xYHDs2R6?= <lodz@example.com>", true, "lodz@example.com", "\xC5\x81\xC3\xB3" "dz"},
      {"", false, "", ""},
      {"ann", false, "", ""},
      {"ann@", false, "", ""},
      {"@example.com", false, "", ""},
      {"ann@@example.com", false, "", ""},
      {"ann@example..com", false, "", ""},
      {"ann@-example.com", false, "", ""},
      {".ann@example.com", false, "", ""},
      {"ann smith@example.com", false, "", ""},
      {"ann@example.com\r\nBcc: eve@example.com", false, "", ""},
      {"ann@example.com\nBcc: eve@example.com", false, "", ""},
      {"Ann <ann@example.com", false, "", ""},
      {"ann@example.com, bob@example.com", false, "", ""},
      {"-oQ/tmp/x@example.com", true, "-oQ/tmp/x@example.com", ""},  // after "--"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Both parts start as "kept" so a refusal can be seen to leave the mailbox unchanged.
    MailAddress mailbox{"kept", "kept"};
    ASSERT_EQ(ParseMailAddress(c.field, &mailbox), c.valid);
    EXPECT_EQ(mailbox.address, c.valid ? c.address : "kept");
    EXPECT_EQ(mailbox.name, c.valid ? c.name : "kept");
  }
}

// The message mixes a non-ASCII display name holding a comma, a subject carrying a CR LF and a Bcc
// line, and a body line of over 130 characters. tm_year 125 is 2025, and tm_mon left at 0 is
// January.
TEST(MailMessage, KeepsEveryHeaderOnItsOwnLine) {
  MailMessage message;
  message.from = {"", "accounts@example.com"};
  message.to = {"Ann \xC5\x81\xC3\xB3" "d\xC5\xBA, \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 office", "ann@example.com"};
  message.subject = "Statement\r\nBcc: eve@example.com";
  message.body = "Line one\nline two, with a long line " + std::string(100, 'x') + "\n";
  std::tm date{};  // its weekday is left 0: the Date header works it out
  date.tm_year = 125;
  date.tm_mday = 1;
  // Every header after a line end, the first one too.
  const std::string text = "\r\n" + ComposeMessage(message, date, "<1@example.com>");
  // The CR and the LF of the subject each became one blank, which is why "Statement" is followed
  // by two blanks before "Bcc:".
  EXPECT_NE(text.find("\r\nSubject: Statement  Bcc: eve@example.com\r\n"), std::string::npos);
  // No line starts with "Bcc:", so the text from the subject never stands as a header of its own.
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(text.find("\r\nDate: Wed, 01 Jan 2025 00:00:00 +0000\r\n"), std::string::npos) << text;
  // The display name is encoded (only ASCII in the header) and folded.
  const std::size_t to = text.find("\r\nTo: ");
  ASSERT_NE(to, std::string::npos);
  const std::size_t toEnd = text.find("ann@example.com>", to);
  ASSERT_NE(toEnd, std::string::npos);
  // Every byte from "To: " up to the address is below 0x80, so the raw UTF-8 of the name never
  // reaches the header.
  for (std::size_t i = to; i < toEnd; ++i) EXPECT_LT(static_cast<unsigned char>(text[i]), 0x80) << text;
  EXPECT_NE(text.find("=?"), std::string::npos);
  // Every line, headers and body, within the 78 characters a line should keep.
  for (std::size_t start = 2, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 78u) << text.substr(start, end - start);
  }
  // No body line is longer than the 76 characters of quoted-printable.
  std::size_t start = text.find("\r\n\r\n", 2) + 4;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_LE(end - start, 76u);
    start = end + 2;
  }
}

// ---- the document --------------------------------------------------------

std::unique_ptr<WordDocument> Document(const std::string& body, qx::test::Merge merge = qx::test::Merge::kNone,
                                       const std::string& target = {}) {
  // The body XML and merge settings are written as a .docx in a scratch folder and read back. On
  // failure the EXPECT records the reason and a null pointer is returned, which callers then
  // dereference.
  qx::test::TestFolder folder("document");
  qx::test::WriteDocx(folder / "d.docx", body, merge, target);
  std::string error;
  auto document = WordDocument::Read(qx::test::ReadBytes(folder / "d.docx"), &error);
  EXPECT_TRUE(document) << error;
  return document;
}

// The document is written, reread as a package, and document.xml is cut from "<w:body>" through
// "</w:body>". The 9 added to the end position is the length of "</w:body>", so the closing tag is
// kept.
std::string BodyXml(const WordDocument& document) {
  std::string bytes;
  EXPECT_EQ(document.Write(&bytes), "");
  Package package;
  EXPECT_EQ(Package::Read(bytes, &package), "");
  const std::string& xml = *package.Find("word/document.xml");
  const std::size_t begin = xml.find("<w:body>");
  return xml.substr(begin, xml.find("</w:body>") + 9 - begin);
}

// Each paragraph of the document's flow gives one string, the texts of its runs joined. Empty
// paragraphs still give an empty string, so the suppression tests can count them.
std::vector<std::string> Paragraphs(const WordDocument& document) {
  std::vector<std::string> texts;
  for (const FlowParagraph& paragraph : document.Flow().paragraphs) {
    std::string text;
    for (const FlowRun& run : paragraph.runs) text += run.text;
    texts.push_back(text);
  }
  return texts;
}

// Ann's empty Company value drives the tests of lines that show nothing, and Bob's "Acme" the
// lines that are kept.
DataSource People() {
  DataSource data;
  data.fields = {"First", "Company"};
  data.records = {{"Ann", ""}, {"Bob", "Acme"}};
  return data;
}

// Four cases are not filled by the document itself: a merge field inside an IF instruction, which
// is left to the IF; one whose begin and end lie in different paragraphs; and one inside a tracked
// deletion. A simple field in a table cell still counts, and the letter fixture yields 2.
TEST(WordDocument, CountsOnlyTheMergeFieldsItCanFill) {
  const std::string nested =  // an IF field holding a merge field: left to the IF field
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>MERGEFIELD First</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:instrText> = \"\" a b</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>b</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  const std::string acrossParagraphs =
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>MERGEFIELD First</w:instrText></w:r>"
      "</w:p><w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  const std::string deleted =
      "<w:p><w:del w:id=\"1\" w:author=\"x\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:fldChar w:fldCharType=\"begin\"/>"
      "</w:r><w:r><w:instrText>MERGEFIELD First</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "</w:del></w:p>";
  const std::string inTable = "<w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p></w:tc>"
                              "</w:tr></w:tbl>";
  EXPECT_EQ(Document(nested)->MergeFields().size(), 0u);
  EXPECT_EQ(Document(acrossParagraphs)->MergeFields().size(), 0u);
  EXPECT_EQ(Document(deleted)->MergeFields().size(), 0u);
  EXPECT_EQ(Document(inTable)->MergeFields().size(), 1u);
  EXPECT_EQ(Document(qx::test::kLetterBody)->MergeFields().size(), 2u);
}

// The fourth argument of Merge turns suppression on, and 0, 0 picks only Ann, whose Company is
// empty. With suppression, the paragraph holding only the field and the one holding blanks, the
// field and a tab are both dropped. The text, picture, table-cell, field-less and First paragraphs
// stay, which gives 5 entries. Without suppression all 7 stay, the second showing as two blanks
// and "\t".
TEST(WordDocument, SuppressesOnlyLinesThatShowNothing) {
  const std::string body =
      "<w:p><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p>"                                     // blank: dropped
      "<w:p><w:r><w:t xml:space=\"preserve\">  </w:t></w:r><w:fldSimple w:instr=\"MERGEFIELD Company\"/>"
      "<w:r><w:tab/></w:r></w:p>"                                                                  // blanks only: dropped
      "<w:p><w:r><w:t>Attn: </w:t></w:r><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p>"         // text: kept
      "<w:p><w:r><w:drawing/></w:r><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p>"              // picture: kept
      "<w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p></w:tc></w:tr></w:tbl>"  // cell: kept
      "<w:p/>"                                                                                      // no field: kept
      "<w:p><w:fldSimple w:instr=\"MERGEFIELD First\"/></w:p>";
  auto document = Document(body);
  std::string error;
  auto merged = document->Merge(People(), 0, 0, true, &error);
  ASSERT_TRUE(merged) << error;
  EXPECT_EQ(Paragraphs(*merged), (std::vector<std::string>{"Attn: ", "", "", "", "Ann"}));
  merged = document->Merge(People(), 0, 0, false, &error);
  EXPECT_EQ(Paragraphs(*merged), (std::vector<std::string>{"", "  \t", "Attn: ", "", "", "", "Ann"}));
}

// The range 0..1 is inclusive, so both Ann and Bob are merged. Each field's result run keeps its
// bold formatting but takes the record's value in place of the "x" placeholder. The bookmarks do
// not survive the merge, and "company" finds "Company" regardless of case. Ann's empty cell stays
// an empty paragraph because suppression is off and cells are never suppressed. The first record
// ends in a table, so an added paragraph carries its section break, while the last record uses the
// body's final sectPr.
TEST(WordDocument, MergesEachRecordIntoASectionOfItsOwn) {
  const std::string body =
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"top\"/><w:fldSimple w:instr=\"MERGEFIELD First\">"
      "<w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:fldSimple><w:bookmarkEnd w:id=\"0\"/></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr=\"MERGEFIELD company\"/></w:p></w:tc></w:tr></w:tbl>";
  std::string error;
  auto merged = Document(body)->Merge(People(), 0, 1, false, &error);
  ASSERT_TRUE(merged) << error;
  const std::string xml = BodyXml(*merged);
  EXPECT_EQ(xml,
            "<w:body>"
            "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Ann</w:t></w:r></w:p>"
            "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
            // A record ending in a table gets a paragraph to carry its section.
            "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr></w:p>"
            "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Bob</w:t></w:r></w:p>"
            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t xml:space=\"preserve\">Acme</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
            "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>"
            "</w:body>");
  // The merged result carries no mail-merge settings, so it reports -1 like a plain document.
  EXPECT_EQ(merged->MainDocumentType(), -1);
}

// For each record range, the merge built whole in memory and the merge streamed to a file by
// WriteMerge must give byte-identical package parts. The range is inclusive at both ends.
TEST(WordDocument, AMergeWrittenRecordByRecordIsTheMergeMadeWhole) {
  // Bookmarks (in a paragraph and between blocks), drawings to number, a
  // field value that needs escaping, a line left out, and records ending in
  // a paragraph or a table.
  const std::string drawing =
      "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
      "wordprocessingDrawing\"><wp:docPr id=\"7\" name=\"Logo\"/></wp:inline></w:drawing></w:r></w:p>";
  const std::string letter =
      "<w:bookmarkStart w:id=\"1\" w:name=\"letter\"/>" + drawing +
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"top\"/><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r>"
      "<w:fldSimple w:instr=\"MERGEFIELD First\"/><w:bookmarkEnd w:id=\"0\"/></w:p>"
      "<w:p><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p><w:bookmarkEnd w:id=\"1\"/>";
  const std::string table = "<w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p></w:tc>"
                            "</w:tr></w:tbl>";
  DataSource data = People();
  // The third record holds "<", ">", "&" and non-ASCII bytes, so both paths must escape values the
  // same way.
  data.records.push_back({"Eve <\xC3\xA9> & co", "Acme & Sons"});
  const struct {
    const char* name;
    std::string body;
    std::size_t first, last;
  } cases[] = {
      {"a letter, every record", letter, 0, 2},
      {"a letter ending in a table", letter + table, 0, 2},
      {"one record from the middle", letter + table, 1, 1},
      {"the last two records", letter, 1, 2},
  };
  qx::test::TestFolder folder("write-merge");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = Document(c.body, qx::test::Merge::kMainOnly);
    std::string error;
    auto whole = document->Merge(data, c.first, c.last, true, &error);
    ASSERT_TRUE(whole) << error;
    std::string bytes;
    ASSERT_EQ(whole->Write(&bytes), "");
    Package expected;
    ASSERT_EQ(Package::Read(bytes, &expected), "");

    const std::filesystem::path path = folder / "merged.docx";
    // The flag starts true so the test can see WriteMerge clear it on success.
    bool refused = true;
    ASSERT_EQ(document->WriteMerge(data, c.first, c.last, true, path.string(), &refused), "");
    EXPECT_FALSE(refused);
    Package written;
    ASSERT_EQ(Package::Read(qx::test::ReadBytes(path), &written), "");
    // The body, settings, content types and both relationship parts are compared; any part missing
    // from either package fails the case.
    for (const char* part : {"word/document.xml", "word/settings.xml", "[Content_Types].xml", "_rels/.rels",
                             "word/_rels/document.xml.rels"}) {
      SCOPED_TRACE(part);
      ASSERT_TRUE(expected.Find(part));
      ASSERT_TRUE(written.Find(part));
      EXPECT_EQ(*written.Find(part), *expected.Find(part));
    }
  }
}

// The third record's First value is 2,500,000 characters, past the 2 million limit; the message
// counts records from 1, so index 2 is "Record 3". Both the whole merge and the streamed merge
// must refuse with the same message. The refused flag starts false so it can be seen to be set.
TEST(WordDocument, AMergeWrittenRecordByRecordRefusesAsTheWholeMergeDoes) {
  DataSource data = People();
  data.records.push_back({std::string(2'500'000, 'B'), ""});
  qx::test::TestFolder folder("write-merge-refused");
  const std::filesystem::path path = folder / "merged.docx";
  const struct {
    const char* name;
    std::string body;
    std::string refusal;
  } cases[] = {
      {"a record with too much text", "<w:p><w:fldSimple w:instr=\"MERGEFIELD First\"/></w:p>",
       "Record 3 of the data source makes more than 2 million characters of text: nothing was merged."},
      {"a field the data source lacks", "<w:p><w:fldSimple w:instr=\"MERGEFIELD Town\"/></w:p>",
       "The main document's merge field \"Town\" is not a field of the data source."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = Document(c.body, qx::test::Merge::kMainOnly);
    std::string error;
    EXPECT_FALSE(document->Merge(data, 0, 2, false, &error));
    EXPECT_EQ(error, c.refusal);
    bool refused = false;
    EXPECT_EQ(document->WriteMerge(data, 0, 2, false, path.string(), &refused), c.refusal);
    EXPECT_TRUE(refused);
  }
}

// A text box as a picture holds it (VML), as a drawing holds it, and as a
// document holds both for readers of either kind: in an mc:AlternateContent.
std::string VmlBox(const std::string& paragraphs) {
  return "<w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent>" + paragraphs +
         "</w:txbxContent></v:textbox></v:shape></w:pict>";
}
std::string DrawingBox(const std::string& paragraphs) {
  // The drawing form, with the same paragraphs placed inside a wps text box.
  return "<w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
         "<wp:docPr id=\"1\" name=\"Address\"/>"
         "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
         "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
         "<wps:wsp><wps:txbx><w:txbxContent>" + paragraphs + "</w:txbxContent></wps:txbx></wps:wsp>"
         "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
}
// The same paragraphs appear twice, once in the Choice for drawing readers and once in the VML
// Fallback. Each field of the box is therefore present, and counted, twice.
std::string AlternateBoxes(const std::string& paragraphs) {
  return "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
         "<mc:Choice Requires=\"wps\">" + DrawingBox(paragraphs) + "</mc:Choice>"
         "<mc:Fallback>" + VmlBox(paragraphs) + "</mc:Fallback></mc:AlternateContent>";
}

// Each search resumes one character past the last match, so overlapping matches are counted too.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The field count covers both copies of a box: an address box in both forms plus the letter gives
// 2 + 2 + 1 = 5. The name count is the record's first name in the merged XML, 3 when both copies
// and the letter hold it. The expected text shows each box once: its paragraphs first, then the
// empty anchoring paragraph, then the letter. For Ann, the empty Company line is dropped from the
// address but a box's only line is kept. Inside a table cell, the box's lines appear within the
// cell's paragraph as "To: Bob Acme".
TEST(WordDocument, MergesTextBoxesAndShowsEachOnceInTheText) {
  // An address window above the letter: the company line is left out when
  // it shows nothing, the only line of a box is kept.
  const std::string address = "<w:p><w:fldSimple w:instr=\"MERGEFIELD First\"/></w:p>"
                              "<w:p><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p>";
  const std::string onlyLine = "<w:p><w:fldSimple w:instr=\"MERGEFIELD Company\"/></w:p>";
  const std::string letter = "<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r>"
                             "<w:fldSimple w:instr=\"MERGEFIELD First\"/></w:p>";
  // The anchoring paragraph holds nothing but the box, so it shows as an empty string in the
  // expected text.
  const auto anchored = [](const std::string& box) { return "<w:p><w:r>" + box + "</w:r></w:p>"; };
  const struct {
    const char* name;
    std::string body;
    std::size_t fields;  // counted in the main document
    std::size_t record;
    std::size_t names;   // copies of the record's first name in the merged body
    std::vector<std::string> text;
  } cases[] = {
      {"a picture's text box", anchored(VmlBox(address)) + letter, 3, 1, 2, {"Bob", "Acme", "", "Dear Bob"}},
      {"a drawing's text box", anchored(DrawingBox(address)) + letter, 3, 1, 2, {"Bob", "Acme", "", "Dear Bob"}},
      {"one text box in two forms", anchored(AlternateBoxes(address)) + letter, 5, 1, 3,
       {"Bob", "Acme", "", "Dear Bob"}},
      {"a line that shows nothing", anchored(AlternateBoxes(address)) + letter, 5, 0, 3, {"Ann", "", "Dear Ann"}},
      {"a box's only line", anchored(AlternateBoxes(onlyLine)) + letter, 3, 0, 1, {"", "", "Dear Ann"}},
      {"in a table cell", "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>To:</w:t></w:r><w:r>" + AlternateBoxes(address) +
                              "</w:r></w:p></w:tc></w:tr></w:tbl>" + letter,
       5, 1, 3, {"To: Bob Acme", "Dear Bob"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = Document(c.body);
    EXPECT_EQ(document->MergeFields().size(), c.fields);
    std::string error;
    auto merged = document->Merge(People(), c.record, c.record, true, &error);
    ASSERT_TRUE(merged) << error;
    const std::string xml = BodyXml(*merged);
    // No field instruction remains anywhere, the Fallback copy included.
    EXPECT_EQ(Occurrences(xml, "MERGEFIELD"), 0u) << xml;
    EXPECT_EQ(Occurrences(xml, People().records[c.record][0]), c.names) << xml;
    EXPECT_EQ(Occurrences(xml, "<w:txbxContent/>"), 0u) << xml;  // a box keeps a paragraph
    EXPECT_EQ(Paragraphs(*merged), c.text);
  }
  // A text box's fields are checked against the data source as the body's are.
  std::string error;
  EXPECT_FALSE(Document(anchored(AlternateBoxes("<w:p><w:fldSimple w:instr=\"MERGEFIELD Town\"/></w:p>")) + letter)
                   ->Merge(People(), 0, 0, true, &error));
  EXPECT_EQ(error, "The main document's merge field \"Town\" is not a field of the data source.");
}

// A column has no heading and holds a private note. A field with no name, an empty quoted name or
// a blank quoted name must be refused, never matched to that column. The quotes are written as
// &quot; because the instruction sits inside an XML attribute. A valid First field comes first, so
// the refusal is not caused by a document that lacks fields.
TEST(WordDocument, RefusesAFieldWithoutANameWhateverTheHeadings) {
  DataSource data;
  data.fields = {"First", "", "Email"};  // a column without a heading
  data.records = {{"Ann", "a private note", "ann@example.com"}};
  const struct {
    const char* name;
    const char* instruction;
  } cases[] = {
      {"no name", "MERGEFIELD"},
      {"an empty quoted name", "MERGEFIELD &quot;&quot;"},
      {"a blank quoted name", "MERGEFIELD &quot;  &quot; \\* Upper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = Document("<w:p><w:fldSimple w:instr=\"MERGEFIELD First\"/><w:fldSimple w:instr=\"" +
                             std::string(c.instruction) + "\"/></w:p>");
    std::string error;
    EXPECT_FALSE(document->Merge(data, 0, 0, false, &error));
    EXPECT_EQ(error, "A merge field of the main document names no field.");
  }
}

// The value's "<", ">" and "&" are escaped while its double quotes stay as they are. The CR LF
// becomes one <w:br/>, the tab becomes <w:tab/>, and the control byte 0x01 is absent from the
// output. The comparison stops after "<w:sectPr>", whose 10 characters the + 10 keeps.
TEST(WordDocument, ValuesKeepTheirLinesTabsAndMarkup) {
  DataSource data;
  data.fields = {"Address"};
  data.records = {{"1 <Main> & \"Elm\"\r\nSuite\t4\x01"}};
  std::string error;
  auto merged = Document("<w:p><w:fldSimple w:instr=\"MERGEFIELD Address\"/></w:p>")->Merge(data, 0, 0, false, &error);
  ASSERT_TRUE(merged) << error;
  const std::string xml = BodyXml(*merged);
  EXPECT_EQ(xml.substr(0, xml.find("<w:sectPr>") + 10),
            "<w:body><w:p><w:r><w:t xml:space=\"preserve\">1 &lt;Main&gt; &amp; \"Elm\"</w:t><w:br/>"
            "<w:t xml:space=\"preserve\">Suite</w:t><w:tab/><w:t xml:space=\"preserve\">4</w:t></w:r></w:p>"
            "<w:sectPr>");
}

TEST(WordDocument, RefusesToMergeAFieldTheDataSourceLacks) {
  DataSource data;
  data.fields = {"First"};
  data.records = {{"Ann"}};
  std::string error;
  // The letter fixture names a "Last" field that this data source lacks, so the merge is refused
  // and the message names it.
  EXPECT_FALSE(Document(qx::test::kLetterBody)->Merge(data, 0, 0, false, &error));
  EXPECT_EQ(error, "The main document's merge field \"Last\" is not a field of the data source.");
}

TEST(WordDocument, KeepsMergeSettingsWhereTheSchemaPutsThem) {
  auto document = Document(qx::test::kPlainBody, qx::test::Merge::kDataSource, "file:///C:\\DATA\\CUST.TXT");
  EXPECT_EQ(document->MainDocumentType(), 0);
  EXPECT_EQ(document->DataSourceName(), "C:\\DATA\\CUST.TXT");
  document->AttachDataSource("/srv/data/new list.txt");
  document->SetDestination(2);
  EXPECT_EQ(document->DataSourceName(), "/srv/data/new list.txt");

  std::string bytes;
  ASSERT_EQ(document->Write(&bytes), "");
  Package package;
  ASSERT_EQ(Package::Read(bytes, &package), "");
  const std::string settings = *package.Find("word/settings.xml");
  // The rewritten settings show type 0 as "formLetters" and destination 2 as "email". The query
  // selects from the new path, and the data source points at relationship rId1.
  EXPECT_NE(settings.find("<w:mailMerge><w:mainDocumentType w:val=\"formLetters\"/><w:linkToQuery/>"
                          "<w:dataType w:val=\"textFile\"/><w:connectString w:val=\"\"/>"
                          "<w:query w:val=\"SELECT * FROM /srv/data/new list.txt\"/><w:dataSource r:id=\"rId1\"/>"
                          "<w:destination w:val=\"email\"/></w:mailMerge>"),
            std::string::npos)
      << settings;
  const std::string relations = *package.Find("word/_rels/settings.xml.rels");
  // The blank in the new path is percent-encoded as %20 in the external file URL.
  EXPECT_NE(relations.find("Target=\"file:///srv/data/new%20list.txt\" TargetMode=\"External\""), std::string::npos);
  EXPECT_EQ(relations.find("CUST.TXT"), std::string::npos);  // the old source is gone

  // A document without a settings part gets one, listed in the package.
  auto plain = Document(qx::test::kPlainBody);
  EXPECT_EQ(plain->MainDocumentType(), -1);
  plain->AttachDataSource("/a.txt");
  ASSERT_EQ(plain->Write(&bytes), "");
  std::string error;
  auto reread = WordDocument::Read(bytes, &error);
  ASSERT_TRUE(reread) << error;
  EXPECT_EQ(reread->DataSourceName(), "/a.txt");
  EXPECT_EQ(reread->MainDocumentType(), 0);
}

// Bytes that are not a ZIP archive, and bytes that start with the ZIP signature but break off,
// give the same message. A valid package whose document.xml has a foreign root element gets a
// different one.
TEST(WordDocument, TellsWhyAFileIsNoDocument) {
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"Dear customer,", "it is not a .docx file"},
      {"PK\x03\x04 broken", "it is not a .docx file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WordDocument::Read(c.bytes, &error));
    EXPECT_EQ(error, c.error);
  }
  Package package;
  package.Put("word/document.xml", "<notword/>");
  std::string bytes;
  ASSERT_EQ(package.Write(&bytes), "");
  std::string error;
  EXPECT_FALSE(WordDocument::Read(bytes, &error));
  EXPECT_EQ(error, "it is not a word-processing document");
}

// ---- the printer's PDF -------------------------------------------------------

// The pages of a PDF as pdftotext reads them.
std::vector<std::string> PdfPages(const std::string& pdf) {
  // The PDF is run through pdftotext and the text is split at each form feed, the mark pdftotext
  // writes after every page. Any text after the last form feed is not kept.
  qx::test::TestFolder folder("pdf");
  qx::test::WriteText(folder / "job.pdf", pdf);
  const std::string command = "pdftotext " + (folder / "job.pdf").string() + " " + (folder / "job.txt").string();
  EXPECT_EQ(std::system(command.c_str()), 0);
  const std::string text = qx::test::ReadBytes(folder / "job.txt");
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1) {
    pages.push_back(text.substr(start, end - start));
  }
  return pages;
}

TEST(PdfFile, FlowsTextOverPagesAndPrintsEveryCharacter) {
  FlowDocument flow;
  // Each run gives its text, two style flags and a size. Sixty one-line paragraphs overflow one
  // page, and the last of them asks for a new page after it.
  for (int i = 1; i <= 60; ++i) flow.paragraphs.push_back({{{"Line " + std::to_string(i), false, false, 12}}});
  flow.paragraphs.back().newPageAfter = true;
  // Characters beyond every single-byte code page, in bold and italic runs.
  flow.paragraphs.push_back({{{"(Caf\xC3\xA9) \\ 50\xE2\x82\xAC \xC5\x81\xC3\xB3" "d\xC5\xBA", true, false, 12},
                              {" \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", false, true, 12},
                              {"\fafter the break", false, true, 12}}});
  flow.paragraphs.push_back({{{std::string(300, 'w'), false, false, 12}}});  // longer than a line
  std::vector<std::vector<std::string>> pages;
  for (const std::string& page : PdfPages(RenderPdf(flow, "T\xC3\xAFtle"))) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1) {
      // Empty lines are skipped so that each page holds only its lines of text.
      if (end > start) lines.push_back(page.substr(start, end - start));
    }
    pages.push_back(lines);
  }
  // Four pages result: the 60 lines fill two, the forced page break starts the third, and the form
  // feed inside the italic run starts the fourth.
  ASSERT_EQ(pages.size(), 4u);
  // The lines fill the first page down to its bottom margin and go on on
  // the next.
  ASSERT_GT(pages[0].size(), 40u);
  // The first page's last line must be "Line N", where N is that page's line count, so no line is
  // lost or repeated at the page break.
  EXPECT_EQ(pages[0].back(), "Line " + std::to_string(pages[0].size()));
  EXPECT_EQ(pages[1].front(), "Line " + std::to_string(pages[0].size() + 1));
  EXPECT_EQ(pages[1].back(), "Line 60");
  // Parentheses and a backslash, which PDF literal strings treat specially, print as themselves,
  // and the three runs join into one line.
  EXPECT_EQ(pages[2], std::vector<std::string>{"(Caf\xC3\xA9) \\ 50\xE2\x82\xAC \xC5\x81\xC3\xB3" "d\xC5\xBA "
                                                "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"});
  EXPECT_EQ(pages[3].front(), "after the break");
  // The long word is broken where each line ends.
  std::string word;
  // The 300-character word has no break point, so it is split across lines. Joined back together
  // after the "after the break" line it must give the whole word, on more than 3 lines of that
  // page.
  for (std::size_t i = 1; i < pages[3].size(); ++i) word += pages[3][i];
  EXPECT_EQ(word, std::string(300, 'w'));
  EXPECT_GT(pages[3].size(), 3u);
}

// Where each word of a PDF lies, as pdftotext finds it: one "<page ...>" or
// "<word ...>word</word>" line each.
std::string PdfWordBoxes(const std::string& pdf) {
  // Only the "<page" and "<word" lines of pdftotext's -bbox HTML are kept, so two layouts can be
  // compared word by word, box by box.
  qx::test::TestFolder folder("pdfbox");
  qx::test::WriteText(folder / "job.pdf", pdf);
  const std::string command =
      "pdftotext -bbox " + (folder / "job.pdf").string() + " " + (folder / "job.html").string();
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::istringstream html(qx::test::ReadBytes(folder / "job.html"));
  std::string boxes, line;
  while (std::getline(html, line))
    if (line.find("<page") != std::string::npos || line.find("<word") != std::string::npos) boxes += line + "\n";
  return boxes;
}

// A paragraph is laid out through a window that slides along it: whatever
// the window's size, every word lies where the layout of the whole
// paragraph at once puts it.
TEST(PdfFile, AParagraphIsLaidOutAsAWholeWhateverItsLength) {
  // Every 13th word is followed by three blanks, so the prose also tests runs of blanks. The words
  // carry the punctuation of prices, dates and parentheses.
  std::string prose;
  const char* words[] = {"the", "account's", "balance", "(overdue)", "$1,234.56", "is", "due;", "please", "remit"};
  for (int i = 0; i < 400; ++i) prose += std::string(words[i % 9]) + (i % 13 == 0 ? "   " : " ");
  std::string hebrew;
  for (int i = 0; i < 200; ++i) hebrew += "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 42 ";
  const struct Case {
    const char* name;
    std::vector<FlowRun> runs;
    FlowParagraph::Alignment alignment;
  } cases[] = {
      {"prose", {{prose, false, false, 10}}, FlowParagraph::Alignment::kLeft},
      {"a run of blanks", {{"Before" + std::string(3000, ' ') + "end of the run", false, false, 10}},
       FlowParagraph::Alignment::kLeft},
      {"a word longer than many lines", {{"A " + std::string(2500, 'x') + " b", false, false, 10}},
       FlowParagraph::Alignment::kLeft},
      {"tabs and line breaks",
       {{"Invoice\t1001\tdue\t03/31/25\nInvoice\t1002\tdue\t04/30/25\n\n" + prose.substr(0, 900), false, false, 10}},
       FlowParagraph::Alignment::kLeft},
      {"centred", {{prose.substr(0, 1500), false, false, 10}}, FlowParagraph::Alignment::kCenter},
      {"flush right", {{prose.substr(0, 1500), false, false, 10}}, FlowParagraph::Alignment::kRight},
      {"runs of their own sizes and styles",
       {{prose.substr(0, 700), true, false, 14}, {prose.substr(0, 500), false, true, 8}, {prose.substr(0, 600), false, false, 11}},
       FlowParagraph::Alignment::kLeft},
      {"letters of several bytes",
       {{[] {
          std::string t;
          for (int i = 0; i < 200; ++i) t += "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 Caf\xC3\xA9 50\xE2\x82\xAC ";
          return t;
        }(),
         false, false, 10}},
       FlowParagraph::Alignment::kLeft},
      {"right to left", {{hebrew, false, false, 10}}, FlowParagraph::Alignment::kLeft},
      {"right to left, flush right", {{hebrew, false, false, 10}}, FlowParagraph::Alignment::kRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowDocument flow;
    FlowParagraph paragraph;
    paragraph.runs = c.runs;
    paragraph.alignment = c.alignment;
    flow.paragraphs.push_back({{{"Dear customer,", false, false, 10}}});
    flow.paragraphs.push_back(paragraph);
    // std::string::npos lays out the whole paragraph at once, and this result is the reference.
    // Windows of 1, 7 and 100, and kLayoutWindow, must each give exactly the same word boxes.
    const std::string whole = PdfWordBoxes(RenderPdf(flow, "Letter", std::string::npos));
    ASSERT_NE(whole.find("<word"), std::string::npos);
    for (std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{100}, kLayoutWindow}) {
      SCOPED_TRACE(window);
      EXPECT_EQ(whole, PdfWordBoxes(RenderPdf(flow, "Letter", window)));
    }
  }
}

TEST(PdfFile, EmbedsItsFonts) {
  FlowDocument flow;
  flow.paragraphs.push_back({{{"\xC5\x81\xC3\xB3" "d\xC5\xBA", false, false, 12}}});
  qx::test::TestFolder folder("pdffonts");
  qx::test::WriteText(folder / "job.pdf", RenderPdf(flow, "fonts"));
  const std::string list = (folder / "fonts.txt").string();
  ASSERT_EQ(std::system(("pdffonts " + (folder / "job.pdf").string() + " > " + list).c_str()), 0);
  const std::string fonts = qx::test::ReadBytes(list);
  // pdffonts: two heading lines, then a line per font ending in its
  // "emb", "sub" and "uni" flags and object number and generation.
  std::istringstream lines(fonts);
  std::string line;
  int listed = 0;
  // The first two lines are headings. Each font line must have at least 6 words, so that the emb
  // flag sits fifth from the end, and it must read "yes".
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2 || line.empty()) continue;
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    ASSERT_GE(w.size(), 6u) << line;
    EXPECT_EQ(w[w.size() - 5], "yes") << "not embedded: " << line;
    ++listed;
  }
  // At least one font must be listed, and a DejaVuSans font must be among them.
  EXPECT_GT(listed, 0) << fonts;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
}

}  // namespace
