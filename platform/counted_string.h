// A counted string: one length byte followed by a fixed number of character bytes.
//
// This is the layout the flag list stores on disk, so the type is exactly Capacity + 1 bytes,
// trivially copyable, and never allocates. Text longer than the capacity is cut when it is
// assigned or appended. Two counted strings are equal when their lengths and their characters
// are equal byte for byte: case matters and nothing is trimmed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

template <int Capacity>
struct CountedString {
  static_assert(Capacity >= 1 && Capacity <= 255, "a length byte holds 0 to 255");
  static constexpr int kCapacity = Capacity;

  uint8_t length = 0;
  char chars[Capacity] = {};

  // A length byte above the capacity (a damaged record) reads as the capacity, so no reader
  // ever looks outside the field.
  int Length() const { return length > Capacity ? Capacity : length; }
  // False for such a damaged length byte, which no text assigned here can leave.
  bool LengthFits() const { return length <= Capacity; }
  bool Empty() const { return Length() == 0; }
  std::string_view View() const { return std::string_view(chars, static_cast<size_t>(Length())); }

  // Replaces the text; the bytes past the new length keep whatever they held before, as a
  // record buffer does.
  void Assign(std::string_view text) {
    const size_t n = text.size() < Capacity ? text.size() : Capacity;
    if (n > 0) std::memmove(chars, text.data(), n);
    length = static_cast<uint8_t>(n);
  }
  template <int Other>
  void Assign(const CountedString<Other>& other) {
    Assign(other.View());
  }

  void Clear() { length = 0; }

  void Append(std::string_view text) {
    const int have = Length();
    const size_t room = static_cast<size_t>(Capacity - have);
    const size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memmove(chars + have, text.data(), n);
    length = static_cast<uint8_t>(have + static_cast<int>(n));
  }
  void Append(char ch) { Append(std::string_view(&ch, 1)); }
  template <int Other>
  void Append(const CountedString<Other>& other) {
    Append(other.View());
  }

  // Changes only the bytes a to z; every other byte stays as it is.
  void UpperCase() {
    for (int i = 0; i < Length(); ++i) {
      if (chars[i] >= 'a' && chars[i] <= 'z') chars[i] = static_cast<char>(chars[i] - 'a' + 'A');
    }
  }
};

template <int A, int B>
bool operator==(const CountedString<A>& a, const CountedString<B>& b) {
  return a.View() == b.View();
}
template <int A>
bool operator==(const CountedString<A>& a, std::string_view b) {
  return a.View() == b;
}

// Upper-cases a single character code the same way: a to z only.
inline uint8_t UpperCaseCode(uint8_t code) {
  return (code >= 'a' && code <= 'z') ? static_cast<uint8_t>(code - 'a' + 'A') : code;
}
