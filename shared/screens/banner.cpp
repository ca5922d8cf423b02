// The banner at the top of the screen: five rows of 63 cells, light cyan on blue, at columns
// 9 to 71 of rows 1 to 5. The characters are code page 437 box-drawing bytes.
#include "shared/screens/banner.h"

#include <string_view>

#include "shared/console/console.h"

namespace {

constexpr int kBannerColumn = 9;

// A border row: a blank, a corner, 59 horizontal lines, a corner, a blank.
struct BorderRow {
  char chars[63];
  constexpr BorderRow(char left, char right) : chars{} {
    chars[0] = ' ';
    chars[1] = left;
    for (int i = 2; i < 61; ++i) chars[i] = '\xC4';
    chars[61] = right;
    chars[62] = ' ';
  }
  constexpr std::string_view View() const { return std::string_view(chars, sizeof chars); }
};

constexpr BorderRow kTopRow('\xD6', '\xB7');
constexpr BorderRow kBottomRow('\xD3', '\xBD');
// Row 2 is written in three pieces (name, version, product line); rows 3 and 4 hold the
// notice between the borders. Each row is exactly 63 characters.
constexpr std::string_view kNameField = " \xBA         TORVIK ";
constexpr std::string_view kVersion = "v1.0\xE1";
constexpr std::string_view kProductField = " Spitfire Pre-VELDRA Utility          \xBA ";
constexpr std::string_view kNoticeRows[2] = {
    " \xBA         Flagged files travel to callers in their mail.    \xBA ",
    " \xBA         A file for one user, or for a whole group.        \xBA ",
};
static_assert(kNameField.size() + kVersion.size() + kProductField.size() == 63);
static_assert(kNoticeRows[0].size() == 63 && kNoticeRows[1].size() == 63);

}  // namespace

void DrawBanner() {
  SetForeground(11);
  SetBackground(1);
  MoveCursor(kBannerColumn, 1);
  WriteText(kTopRow.View());
  EndLine();
  MoveCursor(kBannerColumn, 2);
  WriteText(kNameField);
  WriteText(kVersion);
  WriteText(kProductField);
  EndLine();
  for (int i = 0; i < 2; ++i) {
    MoveCursor(kBannerColumn, 3 + i);
    WriteText(kNoticeRows[i]);
    EndLine();
  }
  MoveCursor(kBannerColumn, 5);
  WriteText(kBottomRow.View());
  EndLine();
  EndLine();
  EndLine();
  SetBackground(0);
}
