// The flag listing of `flagmgr list`. Every byte goes through code page 437 as the screen shows
// it, control bytes as their glyphs too, so a name can never break a line or a JSON string.
#include "manager/flag_listing.h"

#include <cstdio>
#include <string_view>

#include "shared/console/cp437.h"

namespace {

FlagListing Form = FlagListing::Lines;
int Written = 0;

void Put(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// One flag's text, built whole and written in one call: a call per character cost as much as
// the rest of the listing. Each byte of a field takes at most three bytes of UTF-8 (an escaped
// character two), and the words around the fields are short.
struct Row {
  char bytes[512];
  size_t length = 0;

  void Add(std::string_view text) {
    for (const char ch : text) bytes[length++] = ch;
  }
  // A field as UTF-8; in JSON with the two characters a string must escape.
  void AddField(std::string_view field) {
    for (const char ch : field) {
      if (Form == FlagListing::Json && (ch == '"' || ch == '\\')) bytes[length++] = '\\';
      length += Cp437ToUtf8(static_cast<uint8_t>(ch), bytes + length);
    }
  }
};
static_assert(sizeof(Row::bytes) > 2 + 16 + 3 * (30 + 3 + 35) + 16 + 12 + 2,
              "a row of the longest fields fits");

}  // namespace

void BeginFlagListing(FlagListing form) {
  Form = form;
  Written = 0;
  if (Form == FlagListing::Json) Put("[");
}

void WriteFlagListing(const FlagRecord& record) {
  // What stands before, between and after the three fields, in each form.
  static constexpr std::string_view kLines[4] = {"", "\t", "\t", "\n"};
  static constexpr std::string_view kJson[4] = {"  {\"user\": \"", "\", \"delete\": \"",
                                                "\", \"file\": \"", "\"}"};
  const std::string_view* around = Form == FlagListing::Lines ? kLines : kJson;
  Row row;
  if (Form == FlagListing::Json) row.Add(Written == 0 ? "\n" : ",\n");
  row.Add(around[0]);
  row.AddField(record.UserName.View());
  row.Add(around[1]);
  row.AddField(record.DeleteFlag.View());
  row.Add(around[2]);
  row.AddField(record.FileToSend.View());
  row.Add(around[3]);
  Put(std::string_view(row.bytes, row.length));
  ++Written;
}

bool EndFlagListing() {
  if (Form == FlagListing::Json) Put(Written == 0 ? "]\n" : "\n]\n");
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
