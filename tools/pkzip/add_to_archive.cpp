#include "tools/pkzip/add_to_archive.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/search_path.h"
#include "tools/pkzip/archive_update.h"

extern char** environ;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pkzip: %s\n", message.c_str());
  return 1;
}

// zip reads any argument that begins with '-' as options (and "-" alone as a stream), so a
// relative name of that form is handed over as "./-name"; -j stores it as "-name" all the same.
std::string SafeArgument(const std::string& hostPath) {
  return !hostPath.empty() && hostPath.front() == '-' ? "./" + hostPath : hostPath;
}

bool CheckFile(const std::string& dosName, std::string& hostPath, std::string& problem) {
  ResolvedName resolved;
  struct stat info;
  if (ResolveDosName(dosName, resolved) != DosError::Ok || resolved.kind != DosNameKind::File ||
      stat(resolved.host, &info) != 0) {
    problem = dosName + " not found";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = dosName + " is not a file";
    return false;
  }
  DosFile file;
  if (DosOpen(file, dosName, DosAccess::Read) != DosError::Ok) {
    problem = "cannot read " + dosName;
    return false;
  }
  (void)DosClose(file);  // opened only to see that it can be read: its close loses nothing
  hostPath = resolved.host;
  return true;
}

}  // namespace

bool FindZip(std::string_view searchPath, std::string& zipPath) {
  char found[kHostPathMax];
  if (!FindOnSearchPath("zip", searchPath, false, found)) return false;
  zipPath = found;
  return true;
}

int AddToArchive(const PkzipRequest& request, std::string_view searchPath) {
  ResolvedName archive;
  if (ResolveDosName(request.archive, archive) != DosError::Ok) {
    return Fail("cannot create " + request.archive + ": path not found");
  }
  if (archive.kind != DosNameKind::File) {
    return Fail(request.archive + " is a device, not an archive");
  }
  // An archive marked read-only is not written, as no other read-only file is.
  if (DosIsReadOnly(request.archive))
    return Fail("cannot update " + request.archive + ": read-only");
  std::vector<std::string> hostFiles;
  for (const std::string& dosName : request.files) {
    std::string hostPath, problem;
    if (!CheckFile(dosName, hostPath, problem)) return Fail(problem);
    hostFiles.push_back(SafeArgument(hostPath));
  }
  std::string zipPath;
  if (!FindZip(searchPath, zipPath)) return Fail("zip not found on PATH");

  ArchiveUpdate update;
  std::string problem;
  if (!StartArchiveUpdate(archive.host, update, problem)) {
    return Fail("cannot update " + request.archive + ": " + problem);
  }
  // zip reads the old archive (which it leaves as it is) and writes the new one under the
  // work name; its -o would set the time of the archive it read, so the time is set here.
  std::string workArgument = SafeArgument(update.work);
  std::string inputArgument = SafeArgument(update.input);
  std::vector<char*> argv;
  std::string name = "zip", junk = "-j", quiet = "-q", output = "-O";
  argv.push_back(name.data());
  argv.push_back(junk.data());
  argv.push_back(quiet.data());
  if (update.existed) {
    argv.push_back(output.data());
    argv.push_back(workArgument.data());
    argv.push_back(inputArgument.data());
  } else {
    argv.push_back(workArgument.data());
  }
  for (std::string& file : hostFiles) argv.push_back(file.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  const ProcessResult result = RunProgram(zipPath.c_str(), argv.data(), environ);
  if (!result.started || result.status != 0) {
    AbandonArchiveUpdate(update);
    return result.started ? result.status : Fail("cannot start " + zipPath);
  }
  if (!FinishArchiveUpdate(update, request.newestTime, problem)) {
    return Fail("cannot update " + request.archive + ": " + problem);
  }
  return 0;
}
