#include "door/flag_delivery.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "door/caller_notices.h"
#include "door/door_state.h"
#include "door/run_command.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list.h"

namespace {

// The interpreter reads the archiver's tail as a command line, where these redirect or pipe;
// a name holding one would change what the command does, so such a name is never packed.
bool HoldsCommandCharacter(std::string_view text) {
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 32 || ch == '<' || ch == '>' || ch == '|') return true;
  }
  return false;
}

// Adds a name to the archiver's tail so that the interpreter hands it over as the one file
// name it is: a name holding a blank or a quote goes in quotes (a quote in it doubled), and a
// name that begins with '-' is written as .\-NAME, so that pkzip never takes it as an option.
// Every other name goes in as it stands.
void AppendArchiverName(CountedString<255>& tail, std::string_view name) {
  if (!name.empty() && name.front() == '-') tail.Append(".\\");
  if (name.find_first_of(" \"") == std::string_view::npos) {
    tail.Append(name);
    return;
  }
  tail.Append('"');
  for (const char ch : name) {
    if (ch == '"') tail.Append('"');
    tail.Append(ch);
  }
  tail.Append('"');
}

// Why a file was not packed, in words for the sysop; empty when it was.
struct PackFailure {
  std::string_view why;
  std::string_view childSaid;  // the last line the interpreter or the archiver printed
};

// Runs the archiver; succeeds only when it started and reported success. A tail that the
// loader would cut, or a packet name that lost some of its ".QWK", is never run.
PackFailure PackServedFile(const DoorRun& run, const CountedString<35>& file) {
  if (!run.packetNameWhole) return {"no usable packet name (flagdoor --check names why)", {}};
  if (HoldsCommandCharacter(file.View()) || HoldsCommandCharacter(run.packetPath.View())) {
    return {"the file or packet name holds <, >, | or a control character", {}};
  }
  CountedString<255> tail;
  tail.Assign("/c pkzip ");
  AppendArchiverName(tail, run.packetPath.View());
  tail.Append(' ');
  AppendArchiverName(tail, file.View());
  tail.Append(" -o");
  if (tail.Length() > kCommandTailLimit) {
    return {"the archiver's command would be longer than 126 characters", {}};
  }
  ForgetChildOutput();  // the cause is what this run of the archiver said, if anything
  const ProcessResult result = RunCommand(tail);
  if (!result.started) return {"the interpreter (COMSPEC) could not be started", {}};
  if (result.status != 0) {
    static char why[48];
    std::snprintf(why, sizeof why, "the archiver ended with status %d", result.status);
    return {why, LastChildLine()};
  }
  return {};
}

// The packet and the folder entry the archiver made for it, on the disk: only then may the flag
// leave the list, so that a power cut costs at most a second sending.
bool FlushPacket(const DoorRun& run) {
  DosFile packet;
  if (DosOpen(packet, run.packetPath.View(), DosAccess::Read) != DosError::Ok) return false;
  const DosError flushed = DosCommit(packet);
  const DosError closed = DosClose(packet);
  return flushed == DosError::Ok && closed == DosError::Ok &&
         DosCommitDirectory(run.packetPath.View()) == DosError::Ok;
}

}  // namespace

CallerFlagSearch FindCallerFlag(const DoorRun& run) {
  CallerFlagSearch search{};
  if (search.io = WithCallSite(OpenFlagList()); search.io.Failed()) return search;
  int16_t count = 0;
  if (search.io = WithCallSite(CountFlags(count)); search.io.Failed()) return search;
  search.entries = count;
  // A matching record with an empty FileToSend is passed over, but its "YES" still counts.
  for (int16_t i = 0; i < count && search.flag.file.Empty(); ++i) {
    if (search.io = WithCallSite(ReadFlag()); search.io.Failed()) return search;
    if (FlagRecordIsSound(FlagBuffer) && FlagBuffer.UserName == run.callerName) {
      search.flag.file.Assign(FlagBuffer.FileToSend);
      if (FlagBuffer.DeleteFlag == std::string_view("YES")) search.flag.deleteAfterSending = true;
    }
  }
  search.found = !search.flag.file.Empty();
  search.io = WithCallSite(CloseFlagList());
  return search;
}

IoResult ShowServedFlag(const DoorRun& run, const CallerFlagSearch& search) {
  WriteText("Entries: ");
  WriteNumber(search.entries);
  EndLine();
  if (!search.found) return {};
  WriteText("Name: ");
  WriteText(run.callerName);
  WriteText("    File Being Processed: ");
  WriteText(search.flag.file);
  EndLine();
  return SendFlagFoundNotice(run);
}

IoResult ServedFileOpens(const DoorRun& run, const CountedString<35>& file, bool& opens) {
  // A file that cannot be opened for reading and writing (missing, read-only, held elsewhere)
  // counts as missing.
  DosFile served;
  const DosError code = DosOpen(served, file.View(), DosAccess::ReadWrite);
  opens = code == DosError::Ok;
  if (opens) return WithCallSite(DosClose(served));
  ShowWarning({file.View(), " Not Found!\r\nTORVIK Clearing Flag & Halting!!!"}, file.View(),
              {DescribeDosFailure(code, file.View()), "; the flags of ", run.callerName.View(),
               " for it are cleared"},
              true);
  return {};
}

Delivery SendServedFile(const DoorRun& run, const CountedString<35>& file) {
  // A file that changes while the archiver reads it may be packed torn, each entry's checksum
  // right and neither version whole: only a file that is after packing what it was before
  // counts as sent. The packet keeps the torn copy until the next delivery replaces it.
  DosFileVersion before;
  const bool known = DosReadFileVersion(file.View(), before);
  const PackFailure failure = PackServedFile(run, file);
  const bool packed = failure.why.empty();
  DosFileVersion after;
  const bool unchanged = known && DosReadFileVersion(file.View(), after) && after == before;
  const bool flushed = packed && FlushPacket(run);
  if (!flushed || !unchanged) {
    const bool said = !failure.childSaid.empty();
    const std::string_view why =
        !packed    ? failure.why
        : !flushed ? "the packet could not be flushed to the disk"
                   : "it changed while it was packed (its size or times differ from before); "
                     "the next delivery packs it again";
    ShowWarning({file.View(), " Not Sent! Flag Kept."}, file.View(),
                {"not sent, the flag is kept: ", why, said ? " (" : "", failure.childSaid,
                 said ? ")" : ""});
    return Delivery::NotSent;
  }
  WriteText(file);
  WriteText(" Successfully Sent to ");
  WriteText(run.callerName);
  EndLine();
  return Delivery::Sent;
}

CountedString<40> CallerKey(const DoorRun& run) {
  return run.callerName;
}

void PacketKey(const DoorRun& run, char (&key)[kHostPathMax]) {
  const std::string_view name = run.packetPath.View();
  ResolvedName resolved;
  char folder[PATH_MAX];
  if (ResolveDosName(name, resolved) == DosError::Ok && resolved.kind == DosNameKind::File) {
    char* slash = std::strrchr(resolved.host, '/');
    const char* base = slash ? slash + 1 : resolved.host;
    if (slash) *slash = '\0';
    const char* within = !slash ? "." : (slash == resolved.host ? "/" : resolved.host);
    // realpath into a buffer of PATH_MAX allocates nothing.
    if (realpath(within, folder) != nullptr &&
        std::strlen(folder) + std::strlen(base) + 2 < kHostPathMax) {
      size_t length = std::strlen(folder);
      std::memcpy(key, folder, length);
      key[length++] = '/';
      for (const char* ch = base; *ch; ++ch) key[length++] = DosUpper(*ch);
      key[length] = '\0';
      return;
    }
  }
  const size_t length = name.size() < kHostPathMax ? name.size() : kHostPathMax - 1;
  std::memcpy(key, name.data(), length);
  key[length] = '\0';
}
