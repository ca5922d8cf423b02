/*
 * Builds flag list images for tests and takes them apart again. WriteFlagList goes through
 * FlagBytes to RecordBytes, which fills one FlagRecord; ReadFlags goes through FlagsOf to
 * RecordAt, which cuts one out. Both directions share the FlagRecord layout, records lying back to
 * back without header or separator.
 */
#include "tests/support/flag_list_file.h"

#include <cstring>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace {

template <int Capacity>
void AssignField(CountedString<Capacity>& field, const char* what, std::string_view text) {
  // A text that fills the field exactly passes: 35 characters fit a file name, 36 throw.
  if (text.size() > Capacity) {
    throw std::length_error(std::string("fixture record: ") + what + " \"" + std::string(text) +
                            "\" has " + std::to_string(text.size()) +
                            " characters; the field holds " + std::to_string(Capacity));
  }
  field.Assign(text);
}

}  // namespace

void PrintTo(const Flag& flag, std::ostream* out) {
  *out << "{" << flag.user << "|" << flag.file << "|" << flag.del << "}";
}

std::string RecordBytes(std::string_view user, std::string_view file, std::string_view del,
                        char filler) {
  FlagRecord record;
  // The fill must come before the assignments, which it would otherwise overwrite.
  std::memset(static_cast<void*>(&record), filler, sizeof record);
  AssignField(record.UserName, "user name", user);
  AssignField(record.FileToSend, "file to send", file);
  AssignField(record.DeleteFlag, "delete flag", del);
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string FlagBytes(const std::vector<Flag>& flags) {
  std::string bytes;
  for (const Flag& flag : flags) bytes += RecordBytes(flag.user, flag.file, flag.del, '#');
  return bytes;
}

void WriteFlagList(const std::vector<Flag>& flags, const std::string& path) {
  WriteFileBytes(path, FlagBytes(flags));
}

FlagRecord RecordAt(const std::string& list, size_t index) {
  FlagRecord record{};
  // Record 2 starts at byte 142. A cut-off record leaves the remaining bytes zero; an index beyond
  // the list's end makes copy throw std::out_of_range.
  list.copy(reinterpret_cast<char*>(&record), kFlagRecordSize, index * kFlagRecordSize);
  return record;
}

std::vector<Flag> FlagsOf(const std::string& list) {
  std::vector<Flag> flags;
  // Integer division drops the partial record: 150 bytes give 2 records.
  for (size_t i = 0; i < list.size() / kFlagRecordSize; ++i) {
    const FlagRecord record = RecordAt(list, i);
    flags.push_back({std::string(record.UserName.View()), std::string(record.FileToSend.View()),
                     std::string(record.DeleteFlag.View())});
  }
  return flags;
}

std::vector<Flag> ReadFlags(const std::string& path) {
  return FlagsOf(ReadFileBytes(path));
}
