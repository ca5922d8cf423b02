// Linked into a test build of flagdoor (tests/door/door_tests.cmake) with the linker's --wrap,
// so that every call of main, tzset and the C library's allocation functions made anywhere in
// the static image (the C and C++ runtime included) comes here first. From the moment main
// starts, every heap allocation is reported, one line each, to the file named by
// TORVIK_ALLOC_REPORT. The door's own call of tzset, the last step of its start-up, loads the
// time zone into the C library's memory; that call is reported as one line of its own, and
// what it allocates is not. The programs the door starts are not watched.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

// The names --wrap gives the real functions and their stand-ins start with two underscores.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
int __real_main(int argc, char** argv, char** envp);
void __real_tzset();
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);
void* __real_memalign(size_t alignment, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** out, size_t alignment, size_t size);
void* __real_valloc(size_t size);
}

namespace {

int Report = -1;
bool Paused = false;

void Note(const char* what, size_t size) {
  if (Report < 0 || Paused) return;
  char line[64];
  size_t length = std::strlen(what);
  // The line is written by its length, never read up to a NUL.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(line, what, length);
  line[length++] = ' ';
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size != 0);
  while (count > 0) line[length++] = digits[--count];
  line[length++] = '\n';
  (void)!write(Report, line, length);
}

}  // namespace

extern "C" {

int __wrap_main(int argc, char** argv, char** envp) {
  const char* path = std::getenv("TORVIK_ALLOC_REPORT");
  if (path != nullptr) {
    Report = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    (void)!write(Report, "main\n", 5);
  }
  return __real_main(argc, argv, envp);
}

void __wrap_tzset() {
  Paused = true;
  __real_tzset();
  Paused = false;
  if (Report >= 0) (void)!write(Report, "tzset\n", 6);
}

void* __wrap_malloc(size_t size) {
  Note("malloc", size);
  return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size) {
  Note("calloc", count * size);
  return __real_calloc(count, size);
}

void* __wrap_realloc(void* pointer, size_t size) {
  Note("realloc", size);
  return __real_realloc(pointer, size);
}

void* __wrap_memalign(size_t alignment, size_t size) {
  Note("memalign", size);
  return __real_memalign(alignment, size);
}

void* __wrap_aligned_alloc(size_t alignment, size_t size) {
  Note("aligned_alloc", size);
  return __real_aligned_alloc(alignment, size);
}

int __wrap_posix_memalign(void** out, size_t alignment, size_t size) {
  Note("posix_memalign", size);
  return __real_posix_memalign(out, alignment, size);
}

void* __wrap_valloc(size_t size) {
  Note("valloc", size);
  return __real_valloc(size);
}
}
// NOLINTEND(bugprone-reserved-identifier)
