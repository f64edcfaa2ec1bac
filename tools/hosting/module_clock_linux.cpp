// The module's clock imports redirected in its global offset table: each
// relocation (a PLT jump slot, or a GOT entry for a function whose address is
// taken) that names a clock function is pointed at this host's own. Only the
// module's own table changes; the host's clocks, and those of every other
// library, still read the system's.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "tools/hosting/module_clock.h"
#include "tools/hosting/module_clock_reading.h"

namespace hosting {

namespace {

// Splits a nanosecond count into seconds and nanoseconds, offsetting the seconds by a fixed start;
// 2500000000 ns from a start of 1000 gives {1002, 500000000}.
timespec timespecAt(std::int64_t nanoseconds, std::int64_t startSeconds) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(startSeconds + nanoseconds / 1000000000);
  at.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  return at;
}

// These ids answer from the wall-clock start; every other id, monotonic or CPU time, answers from
// the monotonic start.
bool isWallClock(clockid_t id) { return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE || id == CLOCK_TAI; }

int drivenClockGettime(clockid_t id, timespec* at) {
  // A null destination fails with -1 without counting a read.
  if (!at) return -1;
  *at = timespecAt(drivenNanoseconds(ClockFunction::ClockGettime),
                   isWallClock(id) ? kWallClockStartSeconds : kMonotonicStartSeconds);
  return 0;
}

int drivenGettimeofday(timeval* at, void* zone) {
  const timespec now = timespecAt(drivenNanoseconds(ClockFunction::Gettimeofday), kWallClockStartSeconds);
  if (at) {
    at->tv_sec = now.tv_sec;
    // Microseconds are truncated, so reads 1000 ns apart each move tv_usec on by exactly one.
    at->tv_usec = now.tv_nsec / 1000;
  }
  // Any zone asked for is zeroed as a struct timezone.
  if (zone) std::memset(zone, 0, sizeof(struct timezone));
  return 0;
}

time_t drivenTime(time_t* at) {
  const time_t now = timespecAt(drivenNanoseconds(ClockFunction::Time), kWallClockStartSeconds).tv_sec;
  if (at) *at = now;
  return now;
}

clock_t drivenClock() {
  // Divides nanoseconds by the length of one tick; with CLOCKS_PER_SEC at 1000000 that is 1000 ns,
  // so each read adds one tick. No start offset is added.
  return static_cast<clock_t>(drivenNanoseconds(ClockFunction::Clock) / (1000000000 / CLOCKS_PER_SEC));
}

int drivenTimespecGet(timespec* at, int base) {
  // Only TIME_UTC is served; any other base, or a null destination, returns 0 for failure without
  // counting a read. Success returns the base itself.
  if (!at || base != TIME_UTC) return 0;
  *at = timespecAt(drivenNanoseconds(ClockFunction::TimespecGet), kWallClockStartSeconds);
  return base;
}

// libstdc++'s clocks (both ABIs' symbols): a time_point of nanoseconds, returned
// as its one 64-bit count.
std::chrono::steady_clock::time_point drivenSteadyNow() {
  // The monotonic start is added in nanoseconds, and the sum becomes the time point directly.
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(
      drivenNanoseconds(ClockFunction::SteadyClockNow) + kMonotonicStartSeconds * 1000000000));
}

std::chrono::system_clock::time_point drivenSystemNow() {
  // duration_cast keeps the count exact when system_clock's duration is nanoseconds and truncates
  // it otherwise.
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::nanoseconds(drivenNanoseconds(ClockFunction::SystemClockNow) +
                               kWallClockStartSeconds * 1000000000)));
}

// Pairs a symbol name as it appears in the module's relocations with the enum used for reports and
// the host function written into the slot.
struct Replacement {
  const char* symbol;
  ClockFunction function;
  void* address;
};

// Each chrono clock has two names mapped to the same host function and enum; the report later
// keeps one entry per enum name.
const Replacement kReplacements[] = {
    {"clock_gettime", ClockFunction::ClockGettime, reinterpret_cast<void*>(&drivenClockGettime)},
    {"gettimeofday", ClockFunction::Gettimeofday, reinterpret_cast<void*>(&drivenGettimeofday)},
    {"time", ClockFunction::Time, reinterpret_cast<void*>(&drivenTime)},
    {"clock", ClockFunction::Clock, reinterpret_cast<void*>(&drivenClock)},
    {"timespec_get", ClockFunction::TimespecGet, reinterpret_cast<void*>(&drivenTimespecGet)},
    {"_ZNSt6chrono3_V212steady_clock3nowEv", ClockFunction::SteadyClockNow, reinterpret_cast<void*>(&drivenSteadyNow)},
    {"_ZNSt6chrono3_V212system_clock3nowEv", ClockFunction::SystemClockNow, reinterpret_cast<void*>(&drivenSystemNow)},
    {"_ZNSt6chrono12steady_clock3nowEv", ClockFunction::SteadyClockNow, reinterpret_cast<void*>(&drivenSteadyNow)},
    {"_ZNSt6chrono12system_clock3nowEv", ClockFunction::SystemClockNow, reinterpret_cast<void*>(&drivenSystemNow)},
};

// The module's read-only-after-relocation range (PT_GNU_RELRO), by its load address.
struct Relro {
  // base picks the module out in dl_iterate_phdr; start and end stay 0 when it has no such
  // segment, which makes the range empty.
  ElfW(Addr) base = 0;
  ElfW(Addr) start = 0, end = 0;
};

int findRelro(dl_phdr_info* info, std::size_t, void* data) {
  auto* relro = static_cast<Relro*>(data);
  // Skips every other loaded object; returning 1 for the module stops the iteration once its
  // headers have been read.
  if (info->dlpi_addr != relro->base) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_GNU_RELRO) continue;
    relro->start = info->dlpi_addr + header.p_vaddr;
    relro->end = relro->start + header.p_memsz;
  }
  return 1;
}

// Writes the slot, making its page writable for the moment when relocation has
// made it read-only.
bool writeSlot(void** slot, void* value, const Relro& relro) {
  // Rounds the slot's address down to its page with a mask, which works because page sizes are
  // powers of two.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto address = reinterpret_cast<std::uintptr_t>(slot);
  void* pageStart = reinterpret_cast<void*>(address & ~(page - 1));
  // The page is made writable whatever its current protection; on failure the slot is left
  // untouched.
  if (mprotect(pageStart, page, PROT_READ | PROT_WRITE) != 0) return false;
  *slot = value;
  // Only pages inside the RELRO range go back to read-only; others are left readable and writable.
  if (address >= relro.start && address < relro.end) mprotect(pageStart, page, PROT_READ);
  return true;
}

#if defined(__x86_64__)
// The two relocation kinds that hold a function's resolved address: a PLT slot for calls and a GOT
// entry for uses that take the address.
constexpr unsigned kJumpSlot = R_X86_64_JUMP_SLOT, kGlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr unsigned kJumpSlot = R_AARCH64_JUMP_SLOT, kGlobalData = R_AARCH64_GLOB_DAT;
#endif

}  // namespace

DrivenClocks driveModuleClocks(const void* insideModule) {
  DrivenClocks driven;
#if defined(__x86_64__) || defined(__aarch64__)
  Dl_info info{};
  link_map* module = nullptr;
  // With RTLD_DL_LINKMAP, dladdr1 gives the link map of the object holding the address, which
  // supplies both its load base and its dynamic section.
  if (!dladdr1(insideModule, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) || !module) {
    driven.unsupported = "the module's link map was not found";
    return driven;
  }
  // l_addr is the load bias added to every address in the module's own ELF tables.
  const ElfW(Addr) base = module->l_addr;
  // The loader has relocated most of these in place; an address below the module's
  // base is one it has not.
  const auto absolute = [base](ElfW(Addr) address) { return address < base ? address + base : address; };
  const ElfW(Sym)* symbols = nullptr;
  const char* names = nullptr;
  // Index 0 holds the PLT relocations and index 1 the general RELA table; a null table or a size
  // of 0 skips that one.
  const ElfW(Rela)* tables[2] = {nullptr, nullptr};
  std::size_t sizes[2] = {0, 0};
  // Starts as RELA; a DT_PLTREL naming REL clears it and the module is refused, since every entry
  // is read as ElfW(Rela).
  bool rela = true;
  for (const ElfW(Dyn)* entry = module->l_ld; entry && entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(absolute(entry->d_un.d_ptr)); break;
      case DT_STRTAB: names = reinterpret_cast<const char*>(absolute(entry->d_un.d_ptr)); break;
      case DT_JMPREL: tables[0] = reinterpret_cast<const ElfW(Rela)*>(absolute(entry->d_un.d_ptr)); break;
      case DT_PLTRELSZ: sizes[0] = entry->d_un.d_val; break;
      case DT_RELA: tables[1] = reinterpret_cast<const ElfW(Rela)*>(absolute(entry->d_un.d_ptr)); break;
      case DT_RELASZ: sizes[1] = entry->d_un.d_val; break;
      case DT_PLTREL: rela = entry->d_un.d_val == DT_RELA; break;
      default: break;
    }
  }
  // Without a symbol table and a string table no relocation can be named.
  if (!symbols || !names || !rela) {
    driven.unsupported = "the module's relocations could not be read";
    return driven;
  }
  Relro relro;
  relro.base = base;
  // Runs before any write, so writeSlot knows which pages to restore to read-only.
  dl_iterate_phdr(findRelro, &relro);
  for (int table = 0; table < 2; ++table) {
    // The entry count is the byte size divided by the entry size: 0x30 bytes of 24-byte Rela
    // entries on x86_64 gives 2.
    for (std::size_t i = 0; tables[table] && i < sizes[table] / sizeof(ElfW(Rela)); ++i) {
      const ElfW(Rela)& relocation = tables[table][i];
      // The ELF64 macros serve both supported targets, which are 64-bit.
      const auto type = static_cast<unsigned>(ELF64_R_TYPE(relocation.r_info));
      if (type != kJumpSlot && type != kGlobalData) continue;
      // The symbol index in r_info picks a symbol whose st_name is an offset into the string
      // table.
      const char* name = names + symbols[ELF64_R_SYM(relocation.r_info)].st_name;
      for (const Replacement& replacement : kReplacements) {
        if (std::strcmp(name, replacement.symbol) != 0) continue;
        // The slot lies r_offset past the load base; a failed write abandons this relocation
        // without recording the function.
        if (!writeSlot(reinterpret_cast<void**>(base + relocation.r_offset), replacement.address, relro)) break;
        const std::string shown = clockFunctionName(replacement.function);
        bool known = false;
        // One report entry per function name, however many slots or aliases were rewritten; both
        // chrono aliases of one clock give a single name.
        for (const std::string& function : driven.functions) known = known || function == shown;
        if (!known) driven.functions.push_back(shown);
      }
    }
  }
#else
  // On other processors every clock keeps reading the system's, and only the reason is reported.
  static_cast<void>(insideModule);
  driven.unsupported = "not on this processor";
#endif
  return driven;
}

}  // namespace hosting
