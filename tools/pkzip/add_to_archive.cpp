#include "tools/pkzip/add_to_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/search_path.h"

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

// zip adds ".zip" to an archive name whose last component has no '.', so such an archive is
// worked on under a temporary name that has one and given its own name back afterwards.
bool NeedsStandIn(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return hostPath.find('.', start) == std::string::npos;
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

  std::string archivePath = archive.host;
  std::string workPath = archivePath;
  bool standIn = NeedsStandIn(archivePath);
  if (standIn) {
    workPath = archivePath + ".pkzip" + std::to_string(getpid()) + ".zip";
    if (access(archivePath.c_str(), F_OK) == 0 && rename(archivePath.c_str(), workPath.c_str())) {
      return Fail("cannot update " + request.archive);
    }
  }
  std::string workArgument = SafeArgument(workPath);

  std::vector<char*> argv;
  std::string name = "zip", junk = "-j", quiet = "-q", newest = "-o";
  argv.push_back(name.data());
  argv.push_back(junk.data());
  argv.push_back(quiet.data());
  if (request.newestTime) argv.push_back(newest.data());
  argv.push_back(workArgument.data());
  for (std::string& file : hostFiles) argv.push_back(file.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  if (!standIn) {
    // Nothing is left to do after zip (it sets the archive's time itself with -o), so zip
    // takes this process's place and its status is pkzip's.
    ReplaceProcess(zipPath.c_str(), argv.data(), environ);
    return Fail("cannot start " + zipPath);
  }
  // The stand-in name must be given back once zip has ended.
  ProcessResult result = RunProgram(zipPath.c_str(), argv.data(), environ);
  if (access(workPath.c_str(), F_OK) == 0 && rename(workPath.c_str(), archivePath.c_str()) != 0) {
    return Fail("cannot rename " + workPath + " to " + request.archive);
  }
  if (!result.started) return Fail("cannot start " + zipPath);
  return result.status;
}
