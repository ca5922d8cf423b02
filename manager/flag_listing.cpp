// The flag listing of `flagmgr list`. Every byte goes through code page 437 as the screen shows
// it, control bytes as their glyphs too, so a name can never break a line or a JSON string.
#include "manager/flag_listing.h"

#include <cstdio>
#include <string_view>

#include "shared/cp437.h"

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
  if (Form == FlagListing::Lines) {
    PutField(record.UserName.View());
    Put("\t");
    PutField(record.DeleteFlag.View());
    Put("\t");
    PutField(record.FileToSend.View());
    Put("\n");
  } else {
    Put(Written == 0 ? "\n  {\"user\": \"" : ",\n  {\"user\": \"");
    PutField(record.UserName.View());
    Put("\", \"delete\": \"");
    PutField(record.DeleteFlag.View());
    Put("\", \"file\": \"");
    PutField(record.FileToSend.View());
    Put("\"}");
  }
  ++Written;
}

bool EndFlagListing() {
  if (Form == FlagListing::Json) Put(Written == 0 ? "]\n" : "\n]\n");
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
