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

// A field as UTF-8; in JSON with the two characters a string must escape.
void PutField(std::string_view field) {
  for (char ch : field) {
    if (Form == FlagListing::Json && (ch == '"' || ch == '\\')) Put("\\");
    char utf8[4];
    Put(std::string_view(utf8, Cp437ToUtf8(static_cast<uint8_t>(ch), utf8)));
  }
}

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
  if (Form == FlagListing::Json) Put(Written == 0 ? "\n" : ",\n");
  Put(around[0]);
  PutField(record.UserName.View());
  Put(around[1]);
  PutField(record.DeleteFlag.View());
  Put(around[2]);
  PutField(record.FileToSend.View());
  Put(around[3]);
  ++Written;
}

bool EndFlagListing() {
  if (Form == FlagListing::Json) Put(Written == 0 ? "]\n" : "\n]\n");
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
