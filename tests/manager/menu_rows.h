// The main menu as it stands in rows 1 to 10 of the menu window, blanks at the right trimmed;
// the in-process and the terminal tests check the same rows.
#pragma once

inline constexpr const char* kMenuRows[10] = {
    "                              - TORVIK Menu -",
    "",
    "   <A> Add File Flag to Single User      <C> Clear Single User File Flag",
    "   <G> Add File Flag to User Group       <D> Delete ALL File Flags",
    "   <L> List Names in a Group File        <V> View All File Flags",
    "   <N> Create New Group File List        <P> Purge a Group File List",
    "",
    "   <Q> Quit",
    "",
    "   Enter Selection [ A C D G L N P V Q ]?",
};
