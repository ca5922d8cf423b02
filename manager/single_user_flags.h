// What A shares with G: the answer to a file to send that cannot be opened.
#pragma once

#include <string_view>

// The existence test with the menu's answer to a missing file: opens it for reading and writing
// and closes it again. When it cannot be opened, the light-red warning with the bell and the
// proceed question follow. True when the file opened or the operator answered y or Y.
bool FileFoundOrProceed(std::string_view upperCasedFileName);
