/*
 * Turns the raw tail into a command in steps that feed one another: the arguments are joined, the
 * switch is taken off, redirections are lifted out, and what remains is either echo text or the
 * words of a program. Each step keeps the blanks it has no rule for, because echo must write them
 * as given. The functions share no state and hand results back through their out parameters.
 */
#include "tools/doscmd/command_line.h"

#include "platform/dos_path.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsRedirectSign(char c) {
  return c == '>' || c == '<';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string JoinArguments(int argc, const char* const argv[]) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

bool CommandAfterSwitch(std::string_view tail, std::string& command) {
  size_t end = tail.find_first_of("\r\n");
  if (end != std::string_view::npos) tail = tail.substr(0, end);
  while (!tail.empty() && IsBlank(tail.front())) tail.remove_prefix(1);
  // After the leading blanks the switch must be the first two characters, and no blank is needed
  // behind it: "/Cecho hi" gives "echo hi".
  if (tail.size() < 2 || tail[0] != '/' || DosUpper(tail[1]) != 'C') return false;
  tail.remove_prefix(2);
  while (!tail.empty() && IsBlank(tail.front())) tail.remove_prefix(1);
  // Only one '@' goes, with the blanks after it: "@ @dir" leaves "@dir".
  if (!tail.empty() && tail.front() == '@') {
    tail.remove_prefix(1);
    while (!tail.empty() && IsBlank(tail.front())) tail.remove_prefix(1);
  }
  command.assign(tail);
  return true;
}

bool SplitRedirections(std::string_view command, CommandLine& out, std::string& error) {
  out.text.clear();
  out.redirections.clear();
  size_t i = 0;
  while (i < command.size()) {
    char c = command[i];
    if (!IsRedirectSign(c)) {
      out.text += c;
      ++i;
      continue;
    }
    RedirectKind kind = RedirectKind::Input;
    if (c == '>') {
      kind = RedirectKind::Output;
      // The second '>' is consumed here, so a third one meets an empty name below: ">>>LOG" is a
      // syntax error.
      if (i + 1 < command.size() && command[i + 1] == '>') {
        kind = RedirectKind::Append;
        ++i;
      }
    }
    ++i;
    while (i < command.size() && IsBlank(command[i])) ++i;
    // The name also ends at another sign, so "dir >A>B" gives two redirections, A and then B, and
    // leaves "dir " as the text.
    size_t start = i;
    while (i < command.size() && !IsBlank(command[i]) && !IsRedirectSign(command[i])) ++i;
    if (i == start) {
      // By now `out` may hold the text and redirections found before this sign, so a caller must
      // not use it after a false.
      error = "Syntax error";
      return false;
    }
    out.redirections.push_back({kind, std::string(command.substr(start, i - start))});
  }
  return true;
}

EchoForm ParseEcho(std::string_view command, std::string& text) {
  text.clear();
  if (command.size() < 4 || !DosNamesEqual(command.substr(0, 4), "ECHO")) {
    return EchoForm::NotEcho;
  }
  if (command.size() == 4) return EchoForm::State;
  char separator = command[4];
  // A longer word that merely starts with the four letters is another command: "echoes" has 'e'
  // here.
  if (!IsBlank(separator) && separator != '.' && separator != ':') return EchoForm::NotEcho;
  std::string_view rest = command.substr(5);
  // Only a blank leads to the state forms. "echo ON" is silent, while "echo.ON" writes "ON".
  if (IsBlank(separator)) {
    // "echo" followed by blanks only, or by ON / OFF alone, is about the echo state.
    std::string_view word = TrimBlanks(rest);
    if (word.empty()) return EchoForm::State;
    if (DosNamesEqual(word, "ON") || DosNamesEqual(word, "OFF")) return EchoForm::Silent;
  }
  // The untrimmed rest is used, not `word`: "echo  hi " with two blanks in front gives " hi ".
  text.assign(rest);
  return EchoForm::Text;
}

std::vector<std::string> SplitArguments(std::string_view command) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && IsBlank(command[i])) ++i;
    if (i == command.size()) break;
    // A word runs to the next blank outside quotes. A quote opens or closes a quoted stretch
    // and is not in the word; inside a stretch, two quotes give one.
    std::string word;
    bool quoted = false;
    // A quote never closed makes the word run to the end of the command. For four quotes in a row,
    // the first opens, the middle two give one quote and the last closes, so the word is a single
    // quote.
    for (; i < command.size() && (quoted || !IsBlank(command[i])); ++i) {
      if (command[i] != '"') {
        word += command[i];
      } else if (quoted && i + 1 < command.size() && command[i + 1] == '"') {
        word += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    }
    // The word is pushed even when empty, so a bare pair of quotes still counts as an argument.
    words.push_back(std::move(word));
  }
  return words;
}
