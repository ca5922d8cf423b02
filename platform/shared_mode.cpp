#include "platform/shared_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"

void DosTakeModeAndGroup(const DosFile& file, std::string_view modelDosName) {
  if (!DosIsOpen(file) || file.device) return;
  static ResolvedName model;  // a host path; kept out of the stack
  if (ResolveDosName(modelDosName, model) != DosError::Ok || model.kind != DosNameKind::File) {
    return;
  }
  struct stat from {};
  struct stat now {};
  if (stat(model.host, &from) != 0 || !S_ISREG(from.st_mode) || fstat(file.fd, &now) != 0) return;
  // The owner too where this user may give it (root); else the group alone, which a member of
  // that group may give.
  if ((now.st_uid != from.st_uid || now.st_gid != from.st_gid) &&
      fchown(file.fd, from.st_uid, from.st_gid) != 0) {
    // Best effort, as the mode below: a group this user may not give leaves the file's own.
    [[maybe_unused]] const int groupGiven = fchown(file.fd, static_cast<uid_t>(-1), from.st_gid);
  }
  constexpr mode_t kPermissions = 0777;
  if ((now.st_mode & kPermissions) != (from.st_mode & kPermissions)) {
    (void)fchmod(file.fd, from.st_mode & kPermissions);
  }
}
