// Linked into the tests of a ThreadSanitizer build only.
//
// Qt starts every child process with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory until it executes the program. The sanitizer's
// clone interceptor runs its after-fork set-up in that child, on the parent
// thread's own state, which is shared: from then on the sanitizer no longer
// sees that thread's locks and reports races that are not there (a lock held
// on both sides, a join before the destructor). Such a clone goes straight
// to the C library: the parent is suspended until the child has exec'd, so
// there is nothing for the sanitizer to order. Every other clone goes to the
// sanitizer as before.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/types.h>

typedef int (*CloneCall)(int (*)(void*), void*, int, void*, ...);

static CloneCall libraryClone;
static CloneCall sanitizerClone;
static pthread_once_t found = PTHREAD_ONCE_INIT;

static void findClones(void) {
  void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  libraryClone = library ? (CloneCall)dlsym(library, "clone") : NULL;
  sanitizerClone = (CloneCall)dlsym(RTLD_NEXT, "clone");
  if (!libraryClone || !sanitizerClone) abort();
}

int clone(int (*function)(void*), void* stack, int flags, void* argument, ...) {
  // The optional arguments are passed on as given; the flags say which are read.
  va_list rest;
  va_start(rest, argument);
  pid_t* parentTid = va_arg(rest, pid_t*);
  void* tls = va_arg(rest, void*);
  pid_t* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  pthread_once(&found, findClones);
  const int vforkLike = (flags & CLONE_VM) && (flags & CLONE_VFORK);
  return (vforkLike ? libraryClone : sanitizerClone)(function, stack, flags, argument, parentTid, tls, childTid);
}
