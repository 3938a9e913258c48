/*
 * Keeps a zip-based document package in memory as an ordered list of named parts, and moves it to
 * and from libzip archives. Read opens the given bytes read-only, checks part counts and sizes
 * before allocating, and copies each non-folder entry in archive order. Write builds a new archive
 * in a growing memory buffer and copies its bytes out after closing it. WriteFile writes straight
 * to a path instead, taking one part's data from an open file. Find, Put and Remove match part
 * names without regard to ASCII case, and the small holder structs release libzip objects on every
 * early return.
 */
#include "automation/wordprocessor/docx_package.h"

#include <zip.h>

#include <algorithm>

#include "automation/wordprocessor/text.h"

namespace qx::automation::wordprocessor {

namespace {

// Both limits are checked against the sizes the archive's headers give, before any buffer for a
// part is made.
constexpr zip_int64_t kMaxParts = 10000;
constexpr zip_uint64_t kMaxTotalBytes = zip_uint64_t(512) << 20;

// Returns libzip's message and finalizes `error`, which must not be used afterwards.
std::string ZipError(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

// Releases an archive without writing it (on every way out of a read or a
// failed write).
struct Archive {
  // zip_discard closes without writing. After a successful zip_close the field is set to null so
  // the destructor does nothing.
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip) zip_discard(zip);
  }
};

struct Source {
  zip_source_t* source = nullptr;
  ~Source() {
    if (source) zip_source_free(source);
  }
};

struct OpenFile {
  zip_file_t* file = nullptr;
  ~OpenFile() {
    if (file) zip_fclose(file);
  }
};

}  // namespace

std::string Package::Read(std::string_view bytes, Package* out) {
  zip_error_t error;
  zip_error_init(&error);
  // The buffer source reads `bytes` in place (the last flag is 0, so libzip does not free it), so
  // `bytes` must outlive the archive, which it does within this call.
  Source source{zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error)};
  if (!source.source) return ZipError(&error);
  Archive archive{zip_open_from_source(source.source, ZIP_RDONLY, &error)};
  if (!archive.zip) {
    // The error code is read before ZipError finalizes `error`; it separates input that is not a
    // zip archive from a damaged one.
    const bool notZip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
    const std::string text = ZipError(&error);
    return notZip ? "it is not a .docx file" : "it is damaged (" + text + ")";
  }
  // Once opened, the archive owns the source. The extra reference lets Source's destructor and the
  // archive's discard each drop one.
  zip_source_keep(source.source);  // the archive holds a reference of its own until discarded

  const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
  // A negative count is libzip's failure result.
  if (count < 0 || count > kMaxParts) return "it has too many parts for a document";
  Package package;
  zip_uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE)) {
      return "it is damaged (a part cannot be read)";
    }
    std::string name = stat.name;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    total += stat.size;
    // Both the single size and the running total are checked. For example, two parts of 300 MB
    // pass one by one, but the second brings the total to 600 MB and is refused.
    if (stat.size > kMaxTotalBytes || total > kMaxTotalBytes) return "its parts are larger than a document can be";
    OpenFile file{zip_fopen_index(archive.zip, static_cast<zip_uint64_t>(i), 0)};
    if (!file.file) return "it is damaged (part \"" + name + "\": " + zip_strerror(archive.zip) + ")";
    std::string data(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file.file, data.data(), stat.size);
    char extra = 0;
    // A part must hold exactly the size its header gives.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size || zip_fread(file.file, &extra, 1) != 0) {
      return "it is damaged (part \"" + name + "\" cannot be read)";
    }
    package.parts_.emplace_back(std::move(name), std::move(data));
  }
  *out = std::move(package);
  return {};
}

std::string Package::Write(std::string* bytes) const {
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer source receives the archive's bytes when zip_close writes them.
  Source source{zip_source_buffer_create(nullptr, 0, 0, &error)};
  if (!source.source) return ZipError(&error);
  Archive archive{zip_open_from_source(source.source, ZIP_TRUNCATE, &error)};
  if (!archive.zip) return ZipError(&error);
  zip_source_keep(source.source);  // keep the written bytes after the archive closes

  for (const auto& [name, data] : parts_) {
    // The source refers to the part's data without copying it, and the data is read at zip_close;
    // this method is const, so parts_ stays unchanged until then.
    zip_source_t* part = zip_source_buffer(archive.zip, data.data(), data.size(), 0);
    if (!part) return zip_strerror(archive.zip);
    if (zip_file_add(archive.zip, name.c_str(), part, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that zip_file_add refused is still the caller's to free; on success the archive
      // owns it.
      zip_source_free(part);
      return zip_strerror(archive.zip);
    }
  }
  // After a failed close the archive is still open, so it is left for the holder to discard.
  if (zip_close(archive.zip) != 0) return zip_strerror(archive.zip);  // still ours to discard
  archive.zip = nullptr;

  zip_stat_t stat;
  zip_stat_init(&stat);
  // The written size comes from stat, and open, read and close then copy the whole buffer out.
  if (zip_source_stat(source.source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    return zip_error_strerror(zip_source_error(source.source));
  }
  std::string written(static_cast<std::size_t>(stat.size), '\0');
  if (zip_source_open(source.source) != 0) return zip_error_strerror(zip_source_error(source.source));
  const zip_int64_t read = zip_source_read(source.source, written.data(), stat.size);
  zip_source_close(source.source);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return "the document could not be assembled";
  *bytes = std::move(written);
  return {};
}

std::string Package::WriteFile(const std::string& path, std::string_view name, std::FILE* file) const {
  int code = 0;
  Archive archive{zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code)};
  if (!archive.zip) {
    // `file` must be closed on every path. Here no source has taken it yet.
    std::fclose(file);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    return ZipError(&error);
  }
  bool added = false;
  // Frees the part when adding fails and reports libzip's message when the source could not be
  // made.
  const auto add = [&](const std::string& partName, zip_source_t* part) -> std::string {
    if (!part) return zip_strerror(archive.zip);
    if (zip_file_add(archive.zip, partName.c_str(), part, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(part);
      return zip_strerror(archive.zip);
    }
    return {};
  };
  std::string error;
  for (const auto& [partName, data] : parts_) {
    // Only the first part with a matching name takes the file's data; later parts of that name are
    // left out, so the archive holds one such part.
    if (EqualIgnoringAsciiCase(partName, name)) {
      if (added) continue;
      added = true;
      // Start 0 and length -1 take the whole file from its start when the archive is written; once
      // the source exists, it closes the file.
      zip_source_t* part = zip_source_filep(archive.zip, file, 0, -1);
      if (!part) std::fclose(file);
      error = add(partName, part);
    } else {
      error = add(partName, zip_source_buffer(archive.zip, data.data(), data.size(), 0));
    }
    if (!error.empty()) break;
  }
  // When no part has that name, the file's data is added as a new part at the end.
  if (error.empty() && !added) {
    added = true;
    zip_source_t* part = zip_source_filep(archive.zip, file, 0, -1);
    if (!part) std::fclose(file);
    error = add(std::string(name), part);
  }
  // `added` is still false only when an error stopped the loop before any matching part, so no
  // source holds the file.
  if (!added) std::fclose(file);
  if (!error.empty()) return error;
  if (zip_close(archive.zip) != 0) return zip_strerror(archive.zip);  // still ours to discard
  archive.zip = nullptr;
  return {};
}

// The pointer stays valid only until parts_ changes.
const std::string* Package::Find(std::string_view name) const {
  for (const auto& [partName, data] : parts_) {
    if (EqualIgnoringAsciiCase(partName, name)) return &data;
  }
  return nullptr;
}

// A replaced part keeps its place in archive order; a new part goes last.
void Package::Put(std::string_view name, std::string data) {
  for (auto& [partName, partData] : parts_) {
    if (EqualIgnoringAsciiCase(partName, name)) {
      partData = std::move(data);
      return;
    }
  }
  parts_.emplace_back(std::string(name), std::move(data));
}

void Package::Remove(std::string_view name) {
  // Removes every part whose name matches, not just the first.
  std::erase_if(parts_, [&](const auto& part) { return EqualIgnoringAsciiCase(part.first, name); });
}

}  // namespace qx::automation::wordprocessor
