// Updating an archive so that its name always holds the old archive or the new one, each
// whole: zip writes the updated archive under a name of its own beside the old one (reading
// the old one, which stays as it is), and only the whole new archive, flushed to the disk,
// takes the old one's place by a rename, after which the folder is flushed.
#pragma once

#include <sys/stat.h>

#include <string>

struct ArchiveUpdate {
  std::string target;      // the archive's host path; a symbolic link's target
  std::string work;        // the new archive, in the same folder, until it takes the name
  std::string input;       // the name zip reads the old archive by; empty for a new archive
  bool inputMade = false;  // input is a second name of the old archive, made for zip
  bool existed = false;
  struct stat old {};  // the old archive's mode and owner, which the new one keeps
};

// Finds the target and names the work file (NAME.pkzipPID.zip). zip reads an archive whose
// name has no extension as NAME.zip, so such an old archive gets a second name with one
// (a hard link, or a copy where the folder takes none). False with the problem in words.
bool StartArchiveUpdate(const std::string& hostPath, ArchiveUpdate& update, std::string& problem);
// Once zip has written update.work: gives it the old archive's mode (and owner, where this
// user may), with newestTime the time of its newest entry, flushes it, renames it over the
// target and flushes the folder. False with the problem in words; the old archive then
// still stands unless only the folder's flush failed.
bool FinishArchiveUpdate(const ArchiveUpdate& update, bool newestTime, std::string& problem);
// Removes what the update made and did not put in place: the work file, the second name.
void AbandonArchiveUpdate(const ArchiveUpdate& update);
