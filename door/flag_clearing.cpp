// The clearing after a delivery, under the list lock: the caller's records for the served file
// leave the list in one pass that also finds whether any were still there, together with the
// removals other doors are waiting with (shared/flaglist/flag_list_clearings.h), and every
// delivery of that rewrite gets its log line in one flush. A door whose removal another door
// folded finds it done and only makes its delete check.
#include <string_view>

#include "door/delivery_log.h"
#include "door/door_state.h"
#include "door/flag_delivery.h"
#include "door/served_file_keep.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_clearings.h"

namespace {

// The key of one removal: the caller's name as a UserName holds it (cut to 30 characters) and
// the file served; `listed`, set by the pass, that a record of it was still in the list.
struct ServedFlagKey {
  CountedString<30> userName;
  CountedString<35> fileToSend;
  bool listed = false;
  bool claimedBefore = false;  // a folded removal another folding door had claimed already
};

bool Matches(const FlagRecord& record, const ServedFlagKey& key) {
  return record.UserName == key.userName && record.FileToSend == key.fileToSend;
}

// The removals of one rewrite: this door's own first, then those folded in from other doors,
// `Waiting.clearing[i]` standing for Keys[i + 1].
ServedFlagKey Keys[1 + kClearingSlots];
int KeyCount = 0;
WaitingClearings Waiting;
int FoldedOf[kClearingSlots];  // the index in Waiting of each folded key past the first

bool KeepUnserved(const FlagRecord& record, const void* /*key*/) {
  bool keep = true;
  for (int i = 0; i < KeyCount; ++i) {
    if (!Matches(record, Keys[i])) continue;
    Keys[i].listed = true;
    keep = false;
  }
  return keep;
}

ServedFlagKey KeyOf(const CountedString<40>& caller, const CountedString<35>& file) {
  ServedFlagKey key;
  key.userName.Assign(caller);
  key.fileToSend.Assign(file);
  return key;
}

// Sets `listed` when a record of `key` is in the list as it is now.
IoResult ServedFlagListed(const ServedFlagKey& key, bool& listed) {
  listed = false;
  const DosError opened = OpenExistingFlagList();
  if (opened == DosError::FileNotFound) return {};  // D erased the list meanwhile
  IoResult io = WithCallSite(opened);
  if (io.Failed()) return io;
  int64_t count = 0;
  if (io = WithCallSite(CountWholeFlags(count)); io.Failed()) return io;
  for (int64_t i = 0; i < count && !listed; ++i) {
    if (io = WithCallSite(ReadFlag()); io.Failed()) return io;
    listed = Matches(FlagBuffer, key);
  }
  return WithCallSite(CloseFlagList());
}

// Takes up the removals other doors are waiting with, each claimed before the rewrite, so that
// its door looks at the list itself should this one be stopped before it marks them done.
void TakeUpWaitingClearings() {
  if (FindWaitingClearings(Waiting) != DosError::Ok) return;  // this door's own removal only
  for (int i = 0; i < Waiting.count; ++i) {
    const bool claimedBefore =
        Waiting.clearing[i].state == static_cast<char>(ClearingState::Claimed);
    if (!MarkClearing(Waiting, i, ClearingState::Claimed)) continue;
    FoldedOf[KeyCount - 1] = i;
    Keys[KeyCount] = KeyOf(Waiting.clearing[i].callerName, Waiting.clearing[i].servedFile);
    Keys[KeyCount++].claimedBefore = claimedBefore;
  }
}

// Erases the served file when its flag asked for it, it was sent, and nothing keeps it.
IoResult EraseServedFileWhenDue(const DoorRun& run, const ServedFlag& flag, Delivery delivery) {
  if (!flag.deleteAfterSending) return {};
  // Another flag for the same file keeps it, and so does being one of the door's own files.
  bool stays = true;
  if (const IoResult io = ServedFileMustStay(run, flag.file, stays); io.Failed() || stays)
    return io;
  // A file that did not open was never sent, so it stays even when it exists (held by
  // another program, or failing to open for another reason); the screen is the one of a
  // missing file, whose erase fails.
  const bool sent = delivery == Delivery::Sent;
  const DosError erased = sent ? DosErase(flag.file.View()) : DosError::Ok;
  if (!sent || erased != DosError::Ok) {
    ShowWarning({"Unable to Erase ", flag.file.View()}, flag.file.View(),
                {"not erased after sending: ",
                 sent ? DescribeDosFailure(erased, flag.file.View()) : "it was never sent"});
  }
  return {};
}

// True when a folded removal that was listed names the served file too: its own door, which
// makes its delete check later, is the last to clear a flag for the file, and erases it when
// its flag asks for that, as the last of them would one after another.
bool FoldedDoorNamesServedFile(const ServedFlag& flag) {
  for (int k = 1; k < KeyCount; ++k) {
    if (!Keys[k].listed) continue;
    if (Keys[k].fileToSend == flag.file ||
        DosSameFile(Keys[k].fileToSend.View(), flag.file.View())) {
      return true;
    }
  }
  return false;
}

// One rewrite for this door's removal and the folded ones; this door's delete check; the log
// lines of every delivery in it that sent its file (also when its flags were gone: the file
// was sent), in one flush; then the marks. A folded removal that another folding door had
// claimed, and whose flags are gone now, is left claimed: its own door looks at it.
IoResult FoldServedClearings(const DoorRun& run, const ServedFlag& flag, Delivery delivery) {
  KeyCount = 0;
  Keys[KeyCount++] = KeyOf(run.callerName, flag.file);
  TakeUpWaitingClearings();
  bool removed = false;
  IoResult io = WithCallSite(CompactFlagListWhenRemoving(KeepUnserved, nullptr, removed));
  if (io.Failed()) return io;
  if (Keys[0].listed && !FoldedDoorNamesServedFile(flag)) {
    if (io = EraseServedFileWhenDue(run, flag, delivery); io.Failed()) return io;
  }

  DeliveryLogLine lines[1 + kClearingSlots];
  int count = 0;
  if (delivery == Delivery::Sent) lines[count++] = {flag.file.View(), run.callerName.View()};
  for (int k = 1; k < KeyCount; ++k) {
    const Clearing& folded = Waiting.clearing[FoldedOf[k - 1]];
    if ((Keys[k].listed || !Keys[k].claimedBefore) && folded.logLine == 'Y') {
      lines[count++] = {folded.servedFile.View(), folded.callerName.View()};
    }
  }
  if (io = WriteDeliveryLogLines(lines, count); io.Failed()) return io;
  for (int k = 1; k < KeyCount; ++k) {
    const int i = FoldedOf[k - 1];
    if (Keys[k].listed) {
      (void)MarkClearing(Waiting, i, ClearingState::Done);
    } else if (!Keys[k].claimedBefore) {
      (void)MarkClearing(Waiting, i, ClearingState::NotListed);
    }
  }
  EndFolding(Waiting);
  return {};
}

// This door's clearing as the state of its offer asks for it.
IoResult ClearAsOffered(const DoorRun& run, const ServedFlag& flag, Delivery delivery) {
  const ClearingState state = OfferedClearingState();
  // Another door removed the flags and wrote the log line. A file gone already was erased by
  // another waiting door whose delivery of it was folded in the same rewrite.
  if (state == ClearingState::Done) {
    return DosFileExists(flag.file.View()) ? EraseServedFileWhenDue(run, flag, delivery)
                                           : IoResult{};
  }
  // The flags were gone already when another door looked; it wrote the log line.
  if (state == ClearingState::NotListed) return {};
  if (state == ClearingState::Claimed) {
    bool listed = false;
    if (const IoResult io = ServedFlagListed(KeyOf(run.callerName, flag.file), listed);
        io.Failed() || !listed) {
      // The door that took this removal up was stopped after its rewrite: the flags are gone,
      // the log line perhaps not written. It is written (at worst twice); the file stays, as
      // it may have been the manager's C that removed the flags.
      if (io.Failed() || delivery != Delivery::Sent) return io;
      return WriteDeliveryLog(flag.file.View(), run.callerName.View());
    }
  }
  return FoldServedClearings(run, flag, delivery);
}

}  // namespace

void OfferServedClearing(const DoorRun& run, const ServedFlag& flag, Delivery delivery) {
  Clearing offer;
  offer.logLine = delivery == Delivery::Sent ? 'Y' : 'N';
  offer.callerName.Assign(run.callerName);
  offer.servedFile.Assign(flag.file);
  (void)OfferClearing(offer);  // none offered: this door clears its own
}

IoResult ClearServedFlag(const DoorRun& run, const ServedFlag& flag, Delivery delivery) {
  // A failure ends the run with the offer still standing, as any end of the door leaves it.
  if (const IoResult io = ClearAsOffered(run, flag, delivery); io.Failed()) return io;
  WithdrawClearing();
  return {};
}
