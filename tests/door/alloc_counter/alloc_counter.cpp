// Preloaded into flagdoor by the no-heap test: from the moment main starts, every heap
// allocation of the door's own process is reported, one line each, to the file named by
// TORVIK_ALLOC_REPORT. The door's own call of tzset, the last step of its start-up, loads the
// time zone into the C library's memory; that call is reported as one line of its own, and
// what it allocates is not. The programs the door starts inherit the preload but are not
// watched.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

int Report = -1;
bool Paused = false;
using MainFunction = int (*)(int, char**, char**);
MainFunction DoorMain = nullptr;
void (*NextTzset)() = nullptr;

void Note(const char* what, size_t size) {
  if (Report < 0 || Paused) return;
  char line[64];
  size_t length = std::strlen(what);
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

int WatchedMain(int argc, char** argv, char** envp) {
  const char* path = std::getenv("TORVIK_ALLOC_REPORT");
  if (path != nullptr) {
    Report = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    (void)!write(Report, "main\n", 5);
  }
  return DoorMain(argc, argv, envp);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  Note("malloc", size);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Note("calloc", count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  Note("realloc", size);
  return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
  Note("memalign", size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Note("aligned_alloc", size);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  Note("posix_memalign", size);
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : 12;
}

void tzset() {
  Paused = true;
  NextTzset();
  Paused = false;
  if (Report >= 0) (void)!write(Report, "tzset\n", 6);
}

// Wraps the program's main so that watching starts there, for flagdoor only.
int __libc_start_main(MainFunction main, int argc, char** argv, void* init, void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
  using StartMain = int (*)(MainFunction, int, char**, void*, void (*)(), void (*)(), void*);
  auto next = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  NextTzset = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "tzset"));
  const char* name = std::strrchr(argv[0], '/');
  name = name != nullptr ? name + 1 : argv[0];
  if (std::strcmp(name, "flagdoor") == 0) {
    DoorMain = main;
    main = WatchedMain;
  }
  return next(main, argc, argv, init, fini, rtldFini, stackEnd);
}
}
