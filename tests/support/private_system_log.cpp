/*
 * Gives a test its own system log by way of a datagram socket. The constructor binds the socket,
 * Wrap puts unshare and the mount script in front of a command, and Take empties the socket into
 * parsed entries. The socket must exist before the wrapped command runs, because the script binds
 * it over /dev/log. Take does not wait, so call it once the program has finished logging.
 */
#include "tests/support/private_system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "tests/support/run_tool.h"

namespace {

// Run as `sh -c SCRIPT sh SOCKET COMMAND...`: /dev replaced by a tmpfs holding every entry of
// the real one (devices and files bound in, folders such as pts bound with what is mounted
// under them, links copied), and the socket bound over /dev/log.
constexpr const char* kScript = R"(set -e
given_path=$PATH
PATH=/usr/sbin:/usr/bin:/sbin:/bin
socket=$1; shift
old=$socket.dev
mkdir -p "$old"
mount --make-rprivate /
mount --rbind /dev "$old"
mount -t tmpfs tmpfs /dev
for entry in "$old"/*; do
  name=${entry##*/}
  [ "$name" = log ] && continue
  if [ -L "$entry" ]; then cp -P "$entry" "/dev/$name"
  elif [ -d "$entry" ]; then mkdir "/dev/$name"; mount --rbind "$entry" "/dev/$name"
  else : > "/dev/$name"; mount --bind "$entry" "/dev/$name"
  fi
done
: > /dev/log
mount --bind "$socket" /dev/log
PATH=$given_path
exec "$@"
)";

std::vector<std::string> Unshare() {
  // Root can make a mount namespace directly; another user needs a user namespace that maps it to
  // root, or the mounts are refused.
  if (geteuid() == 0) return {"/usr/bin/unshare", "--mount"};
  return {"/usr/bin/unshare", "--map-root-user", "--mount"};
}

}  // namespace

PrivateSystemLog::PrivateSystemLog() : path_(std::filesystem::current_path() / "system.log") {
  socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its NUL must both fit, so a length equal to the array's size is already too long.
  if (path_.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::strcpy(address.sun_path, path_.c_str());
  if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot bind " + path_);
  }
}

PrivateSystemLog::~PrivateSystemLog() {
  if (socket_ >= 0) close(socket_);
}

bool PrivateSystemLog::Available() {
  static const bool available = [] {
    std::vector<std::string> line = Unshare();
    // Tries a real mount, since unshare alone could succeed where mounting is refused. The mount
    // exists only in that shell's namespace and goes with it.
    line.insert(line.end(), {"/bin/sh", "-c", "mount -t tmpfs tmpfs /mnt"});
    const std::string program = line.front();
    line.erase(line.begin());
    return RunTool(program, line).status == 0;
  }();
  return available;
}

std::vector<std::string> PrivateSystemLog::Wrap(const std::vector<std::string>& command) const {
  std::vector<std::string> line = Unshare();
  // After the script, "sh" becomes $0 and the socket path $1; the script shifts the path off,
  // leaving the command as "$@".
  line.insert(line.end(), {"/bin/sh", "-c", kScript, "sh", path_});
  line.insert(line.end(), command.begin(), command.end());
  return line;
}

std::vector<SystemLogEntry> PrivateSystemLog::Take() {
  // "<13>Jan  5 10:00:00 tool[42]: hello" gives 13, "tool" and "hello". A line without a process
  // id, or with a newline in its message, does not match.
  static const std::regex kForm(
      R"(<(\d+)>[A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d ([^\[ ]+)\[\d+\]: (.*))");
  std::vector<SystemLogEntry> entries;
  char datagram[2048];
  // Each recv takes one datagram; what exceeds 2048 bytes of it is cut off. The loop ends when
  // nothing is waiting.
  for (ssize_t n; (n = recv(socket_, datagram, sizeof datagram, MSG_DONTWAIT)) > 0;) {
    const std::string text(datagram, static_cast<size_t>(n));
    std::smatch parts;
    if (std::regex_match(text, parts, kForm)) {
      entries.push_back({std::stoi(parts[1]), parts[2], parts[3]});
    } else {
      entries.push_back({-1, "", text});
    }
  }
  return entries;
}

std::string PrivateSystemLog::TakeAsLines() {
  std::string lines;
  // An entry that did not match has no ident and so comes out as ": " and the whole line.
  for (const SystemLogEntry& entry : Take()) lines += entry.ident + ": " + entry.message + "\n";
  return lines;
}
