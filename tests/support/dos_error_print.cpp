#include "tests/support/dos_error_print.h"

namespace {

const char* NameOf(DosError code) {
  switch (code) {
    case DosError::Ok:
      return "Ok";
    case DosError::InvalidFunction:
      return "InvalidFunction";
    case DosError::FileNotFound:
      return "FileNotFound";
    case DosError::PathNotFound:
      return "PathNotFound";
    case DosError::TooManyOpenFiles:
      return "TooManyOpenFiles";
    case DosError::AccessDenied:
      return "AccessDenied";
    case DosError::InvalidHandle:
      return "InvalidHandle";
    case DosError::NotEnoughMemory:
      return "NotEnoughMemory";
    case DosError::InvalidDrive:
      return "InvalidDrive";
    case DosError::NotSameDevice:
      return "NotSameDevice";
    case DosError::LockViolation:
      return "LockViolation";
    case DosError::ShortRead:
      return "ShortRead";
    case DosError::ShortWrite:
      return "ShortWrite";
    case DosError::FileNotAssigned:
      return "FileNotAssigned";
    case DosError::FileNotOpen:
      return "FileNotOpen";
    case DosError::NotOpenForInput:
      return "NotOpenForInput";
    case DosError::NotOpenForOutput:
      return "NotOpenForOutput";
    case DosError::WriteProtected:
      return "WriteProtected";
    case DosError::UnknownUnit:
      return "UnknownUnit";
    case DosError::DriveNotReady:
      return "DriveNotReady";
    case DosError::UnknownCommand:
      return "UnknownCommand";
    case DosError::CrcError:
      return "CrcError";
    case DosError::BadRequestLength:
      return "BadRequestLength";
    case DosError::SeekError:
      return "SeekError";
    case DosError::UnknownMedia:
      return "UnknownMedia";
    case DosError::SectorNotFound:
      return "SectorNotFound";
    case DosError::OutOfPaper:
      return "OutOfPaper";
    case DosError::WriteFault:
      return "WriteFault";
    case DosError::ReadFault:
      return "ReadFault";
    case DosError::HardwareFailure:
      return "HardwareFailure";
    case DosError::StackOverflow:
      return "StackOverflow";
  }
  return "not a DOS code";
}

}  // namespace

void PrintTo(DosError code, std::ostream* out) {
  *out << code;
}

std::ostream& operator<<(std::ostream& out, DosError code) {
  return out << DosErrorNumber(code) << " (" << NameOf(code) << ")";
}
