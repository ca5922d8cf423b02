#include "door/door_run.h"

#include "door/board_list_notice.h"
#include "door/caller_notices.h"
#include "door/configuration.h"
#include "door/door_state.h"
#include "door/flag_delivery.h"
#include "door/packet_folder.h"
#include "door/shared_terminal.h"
#include "door/warning_copy.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/delivery_locks.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"
#include "shared/screens/banner.h"

namespace {

// Says whether the run goes on to the closing notices.
enum class AfterDelivery {
  ClosingNotices,  // no flag found, or its file sent or not sent
  Halt,            // the file did not open: its flags are cleared and the door halts, as it said
};

// The delivery, with the scope of each lock: the caller's lock for the whole of it, so that
// two doors of one caller never serve one flag; the list lock only for the list work (the
// scan, then the clearing with its delete check and the log line, which another door holding
// it meanwhile may have done for this one); the packet lock around the archiver and the flush.
AfterDelivery DeliverCallerFlag(const DoorRun& run) {
  CheckIo(LockCallerDeliveries(CallerKey(run).View()));
  CheckIo(LockFlagList());
  const CallerFlagSearch search = FindCallerFlag(run);
  CheckIo(search.io);
  CheckIo(UnlockFlagList());
  CheckIo(ShowServedFlag(run, search));
  if (!search.found) {
    CheckIo(UnlockCallerDeliveries());
    return AfterDelivery::ClosingNotices;
  }
  const ServedFlag& flag = search.flag;

  Delivery delivery = Delivery::Missing;
  bool opens = false;
  CheckIo(ServedFileOpens(run, flag.file, opens));
  if (opens) {
    MakePacketFolder(run);
    char packet[kHostPathMax];
    PacketKey(run, packet);
    CheckIo(LockPacket(packet));
    delivery = SendServedFile(run, flag.file);
    CheckIo(UnlockPacket());
  }

  if (delivery != Delivery::NotSent) {
    OfferServedClearing(run, flag, delivery);
    CheckIo(LockFlagList());
    // A failure of the clearing or of the log line ends the run with its report, after the
    // file was delivered: a BBS that reads the status as a failed door is told so too.
    if (delivery == Delivery::Sent) {
      NoteBeforeRunError({flag.file.View(), ": delivered to ", run.callerName.View(),
                          " (the packet holds it); the failure below came after"});
    }
    CheckIo(ClearServedFlag(run, flag, delivery));
    NoteBeforeRunError({});
    CheckIo(UnlockFlagList());
  }
  CheckIo(UnlockCallerDeliveries());
  return delivery == Delivery::Missing ? AfterDelivery::Halt : AfterDelivery::ClosingNotices;
}

}  // namespace

void RunDoor(DoorRun& run) {
  ClearWindow();
  DrawBanner();
  const ConfigurationRead configuration = ReadConfiguration(run);
  CheckIo(configuration.io);
  // A missing file or a drop file that names no caller has shown its message: nothing is done.
  if (configuration.halted) EndProgram(0);
  PrepareCallerLine(run);
  // The drop file may have made standard output or a socket the caller's port.
  CopyWarningsUnlessStandardErrorIsAPort();
  // Nothing has been drawn yet: the screen is drawn first when a program is started.
  LeaveScreenWhenPortIsConsole(run);
  // A linked list would become a plain file at the first compaction: nothing is touched.
  if (FlagListIsLinked()) {
    ShowWarning({kFlagListLinkedText}, kFlagListName,
                {"a symbolic link; nothing done (a compaction would replace it by a plain file)"},
                true);
    EndProgram(0);
  }
  WarnOfBoardWithoutList(run.options);
  // The run's portFile is bound to its portName, which stays fixed from here on; the end of
  // the program closes it.
  CheckIo(SendOpeningNotices(run));
  // A served file that did not open halts the door without the closing notices.
  if (DeliverCallerFlag(run) == AfterDelivery::Halt) EndProgram(0);
  CheckIo(SendClosingNotices(run));
  EndProgram(0);
}
