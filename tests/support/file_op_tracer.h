// Running a program with every process it starts followed by ptrace, its renames, unlinks,
// links, flushes and program starts (exec) counted in the order they are made, whichever
// process makes them: a door, its interpreter, the archiver and zip alike. A test may kill the
// process making the Nth such call before the call takes effect, and may look at each flush as it
// is asked for (to keep what a flush puts on the disk, for a power cut after it).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct FileOp {
  std::string program;  // the process's name (/proc/PID/comm) when it made the call
  std::string call;     // rename, unlink, link, fsync, fdatasync or exec
  std::string path;     // the name it renames, unlinks or links to, or the flushed file's path
};

// A flush about to be made: the file's content as it stands can be read through `fdPath`
// (/proc/PID/fd/N, also for a file no name reaches any more); `path` is where it is.
struct FlushSeen {
  int index = 0;  // the flush's number among the counted calls
  std::string fdPath;
  std::string path;
  bool directory = false;
};

struct TracedRun {
  int status = -1;          // the first process's exit status, 128 + signal after a signal
  std::vector<FileOp> ops;  // every counted call reached, in order, the killed one among them
  bool killed = false;      // the call numbered killAt was reached and its process killed
  FileOp killedAt;          // that call
  std::string output;       // standard output and standard error of every process
};

// False when this machine lets no process trace its children (a container without ptrace).
bool FileOpTracingWorks();

// Runs `path` with `args` and `env` (the whole environment) in the current directory and
// waits until every process of the run has ended. With killAt > 0 the process making the
// killAt-th counted call is killed by SIGKILL at that call, which is then never made; the
// others go on, unless `killAll`: then every process of the run is killed there at once, as a
// power cut stops them. `onFlush` is called at each fsync and fdatasync before it is made.
TracedRun RunTraced(const std::string& path, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, int killAt,
                    const std::function<void(const FlushSeen&)>& onFlush = {},
                    bool killAll = false);
