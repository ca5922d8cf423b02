// Name resolution: DOS names on a case-sensitive file system.
//
// Each component is looked up exactly first. When that fails, the directory is read and every
// entry whose name equals the component case-blind (letters a-z and A-Z only) is a candidate;
// on a clash the byte-wise smallest candidate name wins, so the choice never depends on the
// order in which the file system lists its entries. Directories are read with getdents64 into
// a fixed buffer: resolution allocates nothing.
#include "platform/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_error.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// A host path under construction, NUL-terminated at every step.
struct HostPath {
  char* text;
  size_t length;
};

bool Append(HostPath& path, std::string_view piece) {
  if (path.length + piece.size() + 1 > kHostPathMax) return false;
  std::memcpy(path.text + path.length, piece.data(), piece.size());
  path.length += piece.size();
  path.text[path.length] = '\0';
  return true;
}

bool AppendComponent(HostPath& path, std::string_view component) {
  if (path.length > 0 && path.text[path.length - 1] != '/' && !Append(path, "/")) return false;
  return Append(path, component);
}

bool Exists(const char* hostPath, bool* isDirectory) {
  struct stat info {};
  if (stat(hostPath, &info) != 0) return false;
  *isDirectory = S_ISDIR(info.st_mode);
  return true;
}

// The device base name of the last component: the name before the first '.'.
std::string_view DeviceBase(std::string_view dosName) {
  // "COM1:" names the device too.
  if (dosName.size() > 2 && dosName.back() == ':') dosName.remove_suffix(1);
  size_t start = dosName.size();
  while (start > 0 && !IsSeparator(dosName[start - 1]) && dosName[start - 1] != ':') --start;
  std::string_view last = dosName.substr(start);
  const size_t dot = last.find('.');
  return dot == std::string_view::npos ? last : last.substr(0, dot);
}

bool CopyHost(const char* source, char* host, size_t capacity) {
  const size_t length = std::strlen(source);
  if (capacity == 0 || length + 1 > capacity) return false;
  std::memcpy(host, source, length + 1);
  return true;
}

// Where the name starts in the host file system: a mapped drive's folder, the root for a
// leading separator, or the working directory. Advances `rest` past the prefix.
DosError StartOfName(std::string_view& rest, HostPath& path) {
  if (rest.size() >= 2 && rest[1] == ':') {
    const char letter = DosUpper(rest[0]);
    if (letter < 'A' || letter > 'Z') return DosError::PathNotFound;
    char variable[] = "TORVIK_DRIVE_X";
    variable[sizeof variable - 2] = letter;
    const char* folder = std::getenv(variable);
    if (!folder || !*folder) return DosError::PathNotFound;
    if (!Append(path, folder)) return DosError::PathNotFound;
    rest.remove_prefix(2);
    return DosError::Ok;
  }
  if (!rest.empty() && IsSeparator(rest[0])) {
    Append(path, "/");
  }
  return DosError::Ok;
}

}  // namespace

bool DosDeviceHost(std::string_view dosName, char* host, size_t capacity) {
  const std::string_view base = DeviceBase(dosName);
  if (DosNamesEqual(base, "NUL")) return CopyHost("/dev/null", host, capacity);
  if (base.size() != 4 || !DosNamesEqual(base.substr(0, 3), "COM")) return false;
  if (base[3] < '1' || base[3] > '4') return false;
  char variable[] = "TORVIK_COMn";
  variable[sizeof variable - 2] = base[3];
  const char* mapped = std::getenv(variable);
  if (mapped && *mapped) return CopyHost(mapped, host, capacity);
  char fallback[] = "/dev/ttySn";
  fallback[sizeof fallback - 2] = static_cast<char>('0' + (base[3] - '1'));
  return CopyHost(fallback, host, capacity);
}

DosError ResolveDosName(std::string_view dosName, ResolvedName& out) {
  out.host[0] = '\0';
  out.kind = DosNameKind::File;
  if (dosName.empty()) return DosError::FileNotFound;
  // A device name wins in any directory, with any extension.
  if (DosDeviceHost(dosName, out.host, sizeof out.host)) {
    out.kind = DosNameKind::Device;
    return DosError::Ok;
  }

  HostPath path{out.host, 0};
  std::string_view rest = dosName;
  const DosError start = StartOfName(rest, path);
  if (start != DosError::Ok) return start;

  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    const bool last =
        end >= rest.size() || rest.find_first_not_of("\\/", end) == std::string_view::npos;
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (component.empty()) continue;

    const size_t parentLength = path.length;
    if (!AppendComponent(path, component)) return DosError::PathNotFound;
    bool isDirectory = false;
    if (Exists(path.text, &isDirectory)) {
      if (!last && !isDirectory) return DosError::PathNotFound;
      continue;
    }
    // Not there exactly: try the directory case-blind.
    path.text[parentLength] = '\0';
    char match[256];
    const bool found = FindCaseBlindEntry(path.text, component, match);
    path.length = parentLength;
    if (found) {
      if (!AppendComponent(path, match)) return DosError::PathNotFound;
      if (!last && (!Exists(path.text, &isDirectory) || !isDirectory))
        return DosError::PathNotFound;
      continue;
    }
    // Missing: a directory on the way is an error; a last component is the name to create.
    if (!last) return DosError::PathNotFound;
    if (!AppendComponent(path, component)) return DosError::PathNotFound;
  }
  if (path.length == 0) Append(path, ".");
  return DosError::Ok;
}

bool FindCaseBlindEntry(const char* directory, std::string_view component, char (&best)[256],
                        DosEntryFilter accept) {
  const int fd = open(*directory ? directory : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool found = false;
  alignas(8) char buffer[4096];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (!DosNamesEqual(name, component)) continue;
      if (found && std::strcmp(entry->d_name, best) >= 0) continue;
      if (accept && !accept(directory, entry->d_name)) continue;
      std::memcpy(best, entry->d_name, name.size() + 1);
      found = true;
    }
  }
  close(fd);
  return found;
}

std::string_view DosLastComponent(std::string_view dosName) {
  const size_t cut = dosName.find_last_of("\\/:");
  return cut == std::string_view::npos ? dosName : dosName.substr(cut + 1);
}

char DosUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool DosNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  }
  return true;
}
