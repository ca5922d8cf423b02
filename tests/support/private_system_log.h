// A system log of a test's own: a datagram socket in the test's folder that a program run
// through Wrap() finds as /dev/log. The program runs in a mount namespace of its own whose
// /dev is a copy of the real one (each entry bound in) with the socket bound over /dev/log,
// so the real path is exercised and the machine's own log sees nothing.
#pragma once

#include <string>
#include <vector>

struct SystemLogEntry {
  int priority = -1;  // facility * 8 + level
  std::string ident;
  std::string message;
};

class PrivateSystemLog {
 public:
  PrivateSystemLog();  // binds the socket in the working directory
  ~PrivateSystemLog();
  PrivateSystemLog(const PrivateSystemLog&) = delete;
  PrivateSystemLog& operator=(const PrivateSystemLog&) = delete;

  // Whether a mount namespace can be had here (root, or a user namespace); when not, the
  // test skips.
  static bool Available();
  // The program and arguments that run `command` (a program and its arguments) with this log
  // as /dev/log: hand them to RunTool or StartBinary.
  std::vector<std::string> Wrap(const std::vector<std::string>& command) const;
  // Every line received so far, taken off the socket; a line not in syslog's form is an
  // entry with priority -1 and the whole line as its message.
  std::vector<SystemLogEntry> Take();
  // Only the messages, "IDENT: MESSAGE\n" each, for comparing with standard error.
  std::string TakeAsLines();

 private:
  std::string path_;
  int socket_ = -1;
};
