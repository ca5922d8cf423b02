// The settings of the environment that the programs read: one row each, with which programs
// read it, the readers' own test of a value, and the words for a value they do not take. The
// door's --check and the manager's start-up warning both go through it, and a test holds it
// against the two man pages, so that a variable is named the same way everywhere.
#pragma once

#include <cstdint>
#include <span>

// Which programs read a setting.
constexpr uint8_t kReadByDoor = 1;
constexpr uint8_t kReadByManager = 2;

struct Setting {
  // As the man pages name it; TORVIK_COMn stands for TORVIK_COM1 to TORVIK_COM4 and
  // TORVIK_DRIVE_X for one variable a drive letter.
  const char* variable;
  uint8_t readers;
  // The readers' own test of a set, non-empty value; nullptr: every value is taken (a path
  // or a name, tried when it is used).
  bool (*taken)(const char* value);
  // What is wrong with a value not taken, after the value: " is none of utf8, ascii or cp437".
  const char* notTaken;
  // What the door does then, in flagdoor --check's words: ": the locale chooses ...".
  const char* instead;
};

// Every setting, in the order flagdoor --check looks at them.
std::span<const Setting> Settings();

// The value of `setting` when it is set, not empty and not taken by its readers; else null.
// (Unset and empty are alike to every reader: the setting's default.)
const char* ValueNotTaken(const Setting& setting);
