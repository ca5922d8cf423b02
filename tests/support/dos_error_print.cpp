#include "tests/support/dos_error_print.h"

namespace {

struct NamedCode {
  DosError code;
  const char* name;
};

constexpr NamedCode kNamedCodes[] = {
    {DosError::Ok, "Ok"},
    {DosError::InvalidFunction, "InvalidFunction"},
    {DosError::FileNotFound, "FileNotFound"},
    {DosError::PathNotFound, "PathNotFound"},
    {DosError::TooManyOpenFiles, "TooManyOpenFiles"},
    {DosError::AccessDenied, "AccessDenied"},
    {DosError::InvalidHandle, "InvalidHandle"},
    {DosError::NotEnoughMemory, "NotEnoughMemory"},
    {DosError::InvalidDrive, "InvalidDrive"},
    {DosError::NotSameDevice, "NotSameDevice"},
    {DosError::LockViolation, "LockViolation"},
    {DosError::ShortRead, "ShortRead"},
    {DosError::ShortWrite, "ShortWrite"},
    {DosError::FileNotAssigned, "FileNotAssigned"},
    {DosError::FileNotOpen, "FileNotOpen"},
    {DosError::NotOpenForInput, "NotOpenForInput"},
    {DosError::NotOpenForOutput, "NotOpenForOutput"},
    {DosError::WriteProtected, "WriteProtected"},
    {DosError::UnknownUnit, "UnknownUnit"},
    {DosError::DriveNotReady, "DriveNotReady"},
    {DosError::UnknownCommand, "UnknownCommand"},
    {DosError::CrcError, "CrcError"},
    {DosError::BadRequestLength, "BadRequestLength"},
    {DosError::SeekError, "SeekError"},
    {DosError::UnknownMedia, "UnknownMedia"},
    {DosError::SectorNotFound, "SectorNotFound"},
    {DosError::OutOfPaper, "OutOfPaper"},
    {DosError::WriteFault, "WriteFault"},
    {DosError::ReadFault, "ReadFault"},
    {DosError::HardwareFailure, "HardwareFailure"},
    {DosError::StackOverflow, "StackOverflow"},
};

const char* NameOf(DosError code) {
  for (const NamedCode& named : kNamedCodes) {
    if (named.code == code) return named.name;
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
