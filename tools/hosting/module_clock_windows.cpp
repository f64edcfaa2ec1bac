// The module's clock imports redirected in its import address table: each entry
// imported by the name of a clock function is pointed at this host's own. Only the
// module's own table changes; the host's clocks, and those of every other DLL,
// still read the system's.
#include <windows.h>

#include <cstring>

#include "tools/hosting/module_clock.h"
#include "tools/hosting/module_clock_reading.h"

namespace hosting {

namespace {

// 1601-01-01 to 1970-01-01, in seconds: where FILETIME counts from.
constexpr std::int64_t kFileTimeEpochSeconds = 11644473600;

// Every counter redirected here is monotonic, so each adds the fixed monotonic start before
// converting.
std::int64_t monotonicNanoseconds(ClockFunction function) {
  return drivenNanoseconds(function) + kMonotonicStartSeconds * 1000000000;
}

BOOL WINAPI drivenQueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  LARGE_INTEGER frequency;
  // The real frequency is used, so a module that divides by QueryPerformanceFrequency, which is
  // not redirected, gets consistent seconds.
  QueryPerformanceFrequency(&frequency);
  const std::int64_t nanoseconds = monotonicNanoseconds(ClockFunction::QueryPerformanceCounter);
  // Whole seconds and the sub-second part are scaled separately to keep each product small: 1000.5
  // s at 10 MHz gives 1000*10000000 + 500000000*10000000/1000000000 = 10005000000.
  count->QuadPart = (nanoseconds / 1000000000) * frequency.QuadPart +
                    (nanoseconds % 1000000000) * frequency.QuadPart / 1000000000;
  return TRUE;
}

DWORD WINAPI drivenGetTickCount() {
  // Milliseconds of the driven count including the monotonic start, truncated to 32 bits.
  return static_cast<DWORD>(monotonicNanoseconds(ClockFunction::GetTickCount) / 1000000);
}

ULONGLONG WINAPI drivenGetTickCount64() {
  return static_cast<ULONGLONG>(monotonicNanoseconds(ClockFunction::GetTickCount64) / 1000000);
}

DWORD WINAPI drivenTimeGetTime() {
  return static_cast<DWORD>(monotonicNanoseconds(ClockFunction::TimeGetTime) / 1000000);
}

void fileTimeAt(ClockFunction function, FILETIME* at) {
  if (!at) return;
  // FILETIME counts 100-ns ticks from 1601, so the wall start plus the 1601-to-1970 offset is
  // scaled by 10^7, and the driven time is added in 100-ns units.
  const std::int64_t ticks =
      (kWallClockStartSeconds + kFileTimeEpochSeconds) * 10000000 + drivenNanoseconds(function) / 100;
  // The 64-bit tick count is split into its low and high 32-bit halves.
  at->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  at->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
}

void WINAPI drivenGetSystemTimeAsFileTime(FILETIME* at) { fileTimeAt(ClockFunction::GetSystemTimeAsFileTime, at); }

void WINAPI drivenGetSystemTimePreciseAsFileTime(FILETIME* at) {
  fileTimeAt(ClockFunction::GetSystemTimePreciseAsFileTime, at);
}

struct Replacement {
  const char* symbol;
  ClockFunction function;
  void* address;
};

FARPROC WINAPI drivenGetProcAddress(HMODULE library, LPCSTR name);

const Replacement kReplacements[] = {
    {"QueryPerformanceCounter", ClockFunction::QueryPerformanceCounter,
     reinterpret_cast<void*>(&drivenQueryPerformanceCounter)},
    {"GetTickCount", ClockFunction::GetTickCount, reinterpret_cast<void*>(&drivenGetTickCount)},
    {"GetTickCount64", ClockFunction::GetTickCount64, reinterpret_cast<void*>(&drivenGetTickCount64)},
    {"timeGetTime", ClockFunction::TimeGetTime, reinterpret_cast<void*>(&drivenTimeGetTime)},
    {"GetSystemTimeAsFileTime", ClockFunction::GetSystemTimeAsFileTime,
     reinterpret_cast<void*>(&drivenGetSystemTimeAsFileTime)},
    {"GetSystemTimePreciseAsFileTime", ClockFunction::GetSystemTimePreciseAsFileTime,
     reinterpret_cast<void*>(&drivenGetSystemTimePreciseAsFileTime)},
};

// A clock looked up at run time (MinGW's runtime finds its precise clocks so) is
// the host's too.
FARPROC WINAPI drivenGetProcAddress(HMODULE library, LPCSTR name) {
  // A name pointer at or below 0xFFFF is an ordinal rather than a string, so it is never compared
  // and goes straight to the system.
  if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF) {
    for (const Replacement& replacement : kReplacements) {
      if (std::strcmp(name, replacement.symbol) == 0) return reinterpret_cast<FARPROC>(replacement.address);
    }
  }
  // Every name that is not a clock, and every ordinal, gets the system's own lookup.
  return GetProcAddress(library, name);
}

// Makes only this one entry writable, writes the new address, then restores the protection it had;
// if the unlock fails the entry is left as it was.
bool redirect(IMAGE_THUNK_DATA& entry, void* address) {
  DWORD old = 0;
  if (!VirtualProtect(&entry.u1.Function, sizeof entry.u1.Function, PAGE_READWRITE, &old)) return false;
  entry.u1.Function = reinterpret_cast<ULONG_PTR>(address);
  VirtualProtect(&entry.u1.Function, sizeof entry.u1.Function, old, &old);
  return true;
}

}  // namespace

DrivenClocks driveModuleClocks(const void* insideModule) {
  DrivenClocks driven;
  HMODULE module = nullptr;
  // FROM_ADDRESS finds the module that holds the address, and UNCHANGED_REFCOUNT leaves its load
  // count alone, so this lookup does not keep it loaded.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(insideModule), &module)) {
    driven.unsupported = "the module was not found";
    return driven;
  }
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // e_lfanew is the offset of the PE headers from the module's base.
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module with no import directory has nothing to redirect; it reports no functions and no
  // reason.
  if (imports.VirtualAddress == 0) return driven;
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    // The names are in the original thunks; a module bound without them gives none.
    if (library->OriginalFirstThunk == 0) continue;
    const auto* byName = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    // FirstThunk is the table of addresses the loader filled in; entry i matches name i in the
    // original thunks.
    auto* table = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (std::size_t i = 0; byName[i].u1.AddressOfData != 0; ++i) {
      // Imports by ordinal carry no name to compare and are left alone.
      if (IMAGE_SNAP_BY_ORDINAL(byName[i].u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const char*>(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + byName[i].u1.AddressOfData)->Name);
      // GetProcAddress is redirected too, but it is not reported as a clock.
      if (std::strcmp(name, "GetProcAddress") == 0) {
        redirect(table[i], reinterpret_cast<void*>(&drivenGetProcAddress));
        continue;
      }
      for (const Replacement& replacement : kReplacements) {
        // The name is appended each time an import matches, so a function imported from two
        // libraries is listed twice.
        if (std::strcmp(name, replacement.symbol) == 0 && redirect(table[i], replacement.address)) {
          driven.functions.push_back(clockFunctionName(replacement.function));
        }
      }
    }
  }
  return driven;
}

}  // namespace hosting
