#include "door/served_file_keep.h"

#include <cstdint>
#include <string_view>

#include "door/delivery_log.h"
#include "door/door_state.h"
#include "door/drop_files.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/program_end.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_clearings.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

// Another spelling of the served file reaches it under the same last component (case-blind),
// so only those names are resolved: a list of 32767 flags costs no more than a few lookups.
bool NamesServedFile(const CountedString<35>& name, const CountedString<35>& file) {
  if (name == file) return true;
  if (!DosNamesEqual(DosLastComponent(name.View()), DosLastComponent(file.View()))) {
    return false;
  }
  return DosSameFile(name.View(), file.View());
}

bool IsOwnFile(const DoorRun& run, const CountedString<35>& file) {
  // A VELDRA.CFG whose name would not fit was never read (the run halted): none stands here.
  CountedString<255> veldra;
  if (!NodeFileName(run.options, "VELDRA.CFG", veldra)) veldra.Clear();
  const std::string_view own[] = {
      kFlagListName,           kFlagListBackupName,    kFlagListNewName,
      kFlagListLockName,       kFlagListClearingsName, kDeliveryLogName,
      run.dropFilePath.View(), veldra.View(),          run.packetPath.View()};
  for (const std::string_view name : own) {
    if (!name.empty() && DosSameFile(name, file.View())) return true;
  }
  return false;
}

}  // namespace

IoResult ServedFileMustStay(const DoorRun& run, const CountedString<35>& file, bool& stays) {
  stays = true;
  if (IsOwnFile(run, file)) return {};
  // A list that does not open reports the open's own failure, not the count's "not open".
  IoResult io = WithCallSite(OpenExistingFlagList());
  if (io.Failed()) return io;
  // Every whole record counts, also past 32767 in a list made elsewhere, whose 16-bit count
  // would wrap: a file that any flag still names is never erased.
  int64_t count = 0;
  if (io = WithCallSite(CountWholeFlags(count)); io.Failed()) return io;
  bool named = false;
  for (int64_t i = 0; i < count; ++i) {
    if (io = WithCallSite(ReadFlag()); io.Failed()) return io;
    if (NamesServedFile(FlagBuffer.FileToSend, file)) named = true;
  }
  stays = named;
  return WithCallSite(CloseFlagList());
}
