/*
 * Builds the merge's e-mail messages and delivers them. MailSettings::FromEnvironment picks a
 * sendmail command, an outbox folder and a sender from environment variables, with fallbacks.
 * ParseMailAddress accepts exactly one well-formed mailbox, using GMime's parser plus its own
 * checks. ComposeMessage turns a MailMessage into MIME text with CR LF line ends. DeliverMessage
 * pipes that text to the sendmail command or, when none is set, stores it as a new .eml file in
 * the outbox. Every function that calls GMime first makes sure it is set up once for the process.
 */
#include "automation/wordprocessor/mail.h"

#include <gmime/gmime.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "automation/wordprocessor/files.h"
#include "qxsys/run_program.h"
#include "qxsys/user_folders.h"

namespace qx::automation::wordprocessor {

namespace {

// An unset variable and an empty one look the same to callers.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HostName() {
  char host[256] = {};
  // The zeroed buffer and the size one short of the buffer keep the name terminated even when it
  // is cut. An empty name becomes "localhost".
  if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) return "localhost";
  return host;
}

std::string UserName() {
  if (const struct passwd* user = ::getpwuid(::getuid()); user && user->pw_name && user->pw_name[0]) {
    return user->pw_name;
  }
  return "user";
}

// The characters a dot-atom local part may hold besides dots.
bool IsAtext(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// Accepts only a dot-atom local part of 1 to 64 characters and a domain of 1 to 255 characters
// made of labels of letters, digits and hyphens, each 1 to 63 long. Quoted local parts, address
// literals and non-ASCII text fail.
bool IsAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view local = address.substr(0, at);
  const std::string_view domain = address.substr(at + 1);
  if (local.empty() || local.size() > 64 || domain.empty() || domain.size() > 255) return false;
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
  for (char c : local) {
    if (!IsAtext(c) && c != '.') return false;
  }
  std::size_t label = 0;
  for (std::size_t i = 0; i <= domain.size(); ++i) {
    if (i == domain.size() || domain[i] == '.') {
      // At a dot or the end, `label` is the length of the label just ended. An empty label (a
      // leading, trailing or doubled dot) fails before any index is read, and so do a long label
      // and a hyphen at either end. For example, "a-.com", "-a.com" and "a..com" fail.
      if (label == 0 || label > 63 || domain[i - 1] == '-' || domain[i - label] == '-') return false;
      label = 0;
      continue;
    }
    const char c = domain[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    ++label;
  }
  return true;
}

std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Control characters, including tab, CR and LF, become spaces, so a header value cannot break onto
// a new line.
std::string Sanitized(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

// GMime is set up once for the process and never shut down: the library
// may be loaded by a caller that goes on using it.
void Gmime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// A leaf part of `type`/`subtype` holding `bytes`, written with `encoding`.
GMimePart* Part(const std::string& type, const std::string& subtype, const std::string& bytes,
                GMimeContentEncoding encoding) {
  // The part takes its own references to the content, so the local references to the stream and
  // wrapper are released here.
  GMimePart* part = g_mime_part_new_with_type(type.c_str(), subtype.c_str());
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
  // The wrapper holds the raw bytes; the transfer encoding set on the part decides how they are
  // written.
  GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
  g_mime_part_set_content(part, content);
  g_object_unref(content);
  g_object_unref(stream);
  g_mime_part_set_content_encoding(part, encoding);
  return part;
}

// The header value (as GMime keeps it raw: folded, each line ended by "\n")
// that shows `text` exactly: encoded words of UTF-8 in base 64, each of whole
// characters and short enough to keep its line within 78 characters.
std::string EncodedWords(std::string_view text) {
  // 39 bytes give 52 base-64 characters; with " =?UTF-8?B?" and "?=" around them, each line stays
  // within 78 characters.
  constexpr std::size_t kMaxBytes = 39;  // 52 characters of base 64 in a word of 64
  std::string raw;
  while (!text.empty()) {
    std::size_t take = std::min(text.size(), kMaxBytes);
    while (take < text.size() && take > 1 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80) --take;
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(text.data()), take);
    // Each word goes on its own folded line that starts with a space.
    raw += " =?UTF-8?B?" + std::string(encoded ? encoded : "") + "?=\n";
    g_free(encoded);
    text.remove_prefix(take);
  }
  return raw;
}

}  // namespace

// The outbox is QXOFFICE_OUTBOX when set. Otherwise it is a fixed subfolder of $XDG_DATA_HOME,
// used only when that path is absolute, or of ~/.local/share, where home comes from $HOME or the
// password entry.
MailSettings MailSettings::FromEnvironment() {
  MailSettings settings;
  settings.sendmail = Environment("QXOFFICE_SENDMAIL");
  settings.outbox = Environment("QXOFFICE_OUTBOX");
  if (settings.outbox.empty()) {
    std::string data = Environment("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') {
      std::string home = Environment("HOME");
      if (home.empty()) {
        if (const struct passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
      }
      data = home + "/.local/share";
    }
    settings.outbox = data + "/Quarlex/Outbox";
  }
  // The sender is QXOFFICE_MAIL_FROM when it parses as one mailbox; otherwise it is user@host with
  // no display name.
  if (!ParseMailAddress(Environment("QXOFFICE_MAIL_FROM"), &settings.from)) {
    settings.from = MailAddress{"", UserName() + "@" + HostName()};
  }
  return settings;
}

bool ParseMailAddress(std::string_view field, MailAddress* mailbox) {
  const std::string text = Trim(field);
  // Control characters are refused outright here, whereas message fields are sanitized instead.
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // GMime's parser forgives what a mail reader should (a missing ">", a
  // stray quote); a recipient taken from a data source must be exactly one
  // well-formed mailbox.
  if (text.find('<') != std::string::npos && text.back() != '>') return false;
  Gmime();
  InternetAddressList* list = internet_address_list_parse(nullptr, text.c_str());
  if (list == nullptr) return false;
  bool ok = internet_address_list_length(list) == 1;
  MailAddress parsed;
  if (ok) {
    InternetAddress* entry = internet_address_list_get_address(list, 0);
    ok = INTERNET_ADDRESS_IS_MAILBOX(entry);
    if (ok) {
      const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(entry));
      const char* name = internet_address_get_name(entry);
      parsed.address = addr ? addr : "";
      parsed.name = name ? Trim(name) : "";
      // The address GMime extracted must also pass IsAddress's stricter check.
      ok = IsAddress(parsed.address);
    }
  }
  g_object_unref(list);
  // *mailbox changes only when the whole parse succeeds.
  if (ok) *mailbox = std::move(parsed);
  return ok;
}

std::string NewMessageId() {
  Gmime();
  // The id uses the host name; it is wrapped in angle brackets, which ComposeMessage strips again.
  char* id = g_mime_utils_generate_message_id(HostName().c_str());
  std::string text = "<" + std::string(id ? id : "") + ">";
  g_free(id);
  return text;
}

std::string ComposeMessage(const MailMessage& message, const std::tm& date, const std::string& messageId) {
  Gmime();
  GMimeMessage* mime = g_mime_message_new(TRUE);
  g_mime_message_add_mailbox(mime, GMIME_ADDRESS_TYPE_FROM, Sanitized(message.from.name).c_str(),
                             message.from.address.c_str());
  g_mime_message_add_mailbox(mime, GMIME_ADDRESS_TYPE_TO, Sanitized(message.to.name).c_str(),
                             message.to.address.c_str());
  const std::string subject = Sanitized(message.subject);
  // The charset lets GMime encode non-ASCII subject text.
  g_mime_message_set_subject(mime, subject.c_str(), "utf-8");
  if (subject.find("=?") != std::string::npos) {
    // GMime leaves a word shaped like an encoded word as it stands, and a
    // mail reader would decode it ("=?utf-8?q?Paid?=" shown as "Paid"): the
    // whole subject is encoded instead, which every reader shows as typed.
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(mime)), "Subject");
    if (header != nullptr) g_mime_header_set_raw_value(header, EncodedWords(subject).c_str());
  }
  // tm_gmtoff is seconds east of UTC, so the Date header shows the offset of `date`. An invalid
  // date gives a null GDateTime, and then no date is set.
  GTimeZone* zone = g_time_zone_new_offset(static_cast<gint32>(date.tm_gmtoff));
  GDateTime* when = g_date_time_new(zone, date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, date.tm_hour,
                                    date.tm_min, date.tm_sec);
  if (when != nullptr) {
    g_mime_message_set_date(mime, when);
    g_date_time_unref(when);
  }
  g_time_zone_unref(zone);
  std::string id = Sanitized(messageId);
  // The id is handed to GMime without its surrounding angle brackets.
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  g_mime_message_set_message_id(mime, id.c_str());

  // The body goes out as quoted-printable with a UTF-8 charset parameter.
  GMimePart* text = Part("text", "plain", message.body, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(text), "charset", "utf-8");
  if (!message.attachment) {
    g_mime_message_set_mime_part(mime, GMIME_OBJECT(text));
  } else {
    const MailAttachment& attachment = *message.attachment;
    // A type without a slash is used whole, with subtype octet-stream. For example,
    // "application/pdf" gives application and pdf, and "image" gives image and octet-stream.
    const std::size_t slash = attachment.contentType.find('/');
    const std::string type = attachment.contentType.substr(0, slash);
    const std::string subtype = slash == std::string::npos ? "octet-stream" : attachment.contentType.substr(slash + 1);
    GMimePart* file = Part(type, subtype, attachment.bytes, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_part_set_filename(file, Sanitized(attachment.fileName).c_str());
    // The multipart holds the text first and then the file. Once added, the local references are
    // dropped, and `text` is nulled so it is not released twice below.
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    g_mime_multipart_add(mixed, GMIME_OBJECT(text));
    g_mime_multipart_add(mixed, GMIME_OBJECT(file));
    g_object_unref(text);
    g_object_unref(file);
    g_mime_message_set_mime_part(mime, GMIME_OBJECT(mixed));
    text = nullptr;
    g_object_unref(mixed);
  }
  if (text != nullptr) g_object_unref(text);

  GMimeFormatOptions* format = g_mime_format_options_new();
  // GMime writes CR LF line ends; the sendmail path in DeliverMessage turns them back into LF.
  g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
  char* bytes = g_mime_object_to_string(GMIME_OBJECT(mime), format);
  std::string out = bytes ? bytes : "";
  g_free(bytes);
  g_mime_format_options_free(format);
  g_object_unref(mime);
  return out;
}

std::string DeliverMessage(const MailSettings& settings, const std::string& address, const std::string& message,
                           std::size_t record, std::string* outboxFile) {
  // Stays empty unless the message is stored in the outbox.
  outboxFile->clear();
  if (!settings.sendmail.empty()) {
    // Mail commands take the message with the system's line ends.
    std::string local;
    local.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
      // Drops the CR of each CR LF pair; a lone CR is kept.
      if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
      local += message[i];
    }
    // "-i" keeps a line holding only a dot from ending the input, and "--" keeps an address that
    // starts with "-" from being read as an option.
    return qxsys::RunProgram({settings.sendmail, "-i", "--", address}, local);
  }
  // Creates the outbox and any missing parent folders before writing.
  if (std::string error = qxsys::MakeFolders(settings.outbox); !error.empty()) {
    return "The outbox: " + error + ".";
  }
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char stem[64];
  // The file name is the local time to the second plus the record number in six digits, so record
  // 7 ends in "-000007". WriteNewFile adds "-2", "-3", and so on when that name is taken.
  const std::size_t length = std::strftime(stem, sizeof stem, "%Y%m%d-%H%M%S", &local);
  std::snprintf(stem + length, sizeof stem - length, "-%06zu", record);
  return WriteNewFile(settings.outbox, stem, ".eml", message, outboxFile);
}

}  // namespace qx::automation::wordprocessor
