// Reading the command line that doscmd is given: the "/c" tail, its redirections, the
// built-in echo and the argument list of a program. Pure text work; nothing here opens a
// file or starts a program, so every rule can be checked on its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Joins the program's arguments with single blanks: a caller may hand the whole tail as one
// argument ("/c echo .> COM1") or split it into several.
std::string JoinArguments(int argc, const char* const argv[]);

// Takes the joined tail, which must begin with "/c" (either case) after any blanks, and gives
// the command after it: the tail is cut at its first carriage return or line feed (a DOS
// loader ends the tail with CR), leading blanks and one leading '@' are dropped. Returns
// false when the tail has no "/c".
bool CommandAfterSwitch(std::string_view tail, std::string& command);

enum class RedirectKind { Output, Append, Input };

struct Redirection {
  RedirectKind kind;
  std::string target;  // a DOS name, resolved when it is opened
};

struct CommandLine {
  std::string text;  // the command with every redirection taken out, the rest as it stood
  std::vector<Redirection> redirections;  // in the order written
};

// Takes '>', '>>' and '<' with their targets out of the command. Blanks between the sign and
// the name are skipped; the name ends at a blank, a tab, another sign or the end of the line.
// Everything else, the blanks around a redirection included, stays in `text`. Returns false
// (with `error` set to the message to show) when a sign has no name after it.
bool SplitRedirections(std::string_view command, CommandLine& out, std::string& error);

enum class EchoForm {
  NotEcho,  // some other command
  Text,     // write `text` and a line end (text may be empty: "echo.")
  State,    // "echo" alone: report the echo state
  Silent,   // "echo on" / "echo off": nothing to write
};

// Recognises the built-in echo. The command name "echo" (any case) ends at a blank, a tab, a
// '.' or a ':'; that one separator is dropped and the rest is the text, exactly as it stands.
EchoForm ParseEcho(std::string_view command, std::string& text);

// Splits a program's command at blanks and tabs into its name and arguments. A double quote
// opens or closes a quoted stretch, in which blanks and tabs belong to the word; the quotes are
// not in it, and two quotes inside a stretch give one ("MY ""A"".TXT" is MY "A".TXT).
// No other character has a meaning: '|', '&', ';', '$', '*' and backticks are plain text.
std::vector<std::string> SplitArguments(std::string_view command);
