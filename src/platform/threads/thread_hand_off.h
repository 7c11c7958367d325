#pragma once

// Hand-offs between threads that pass through Qt. Debian's Qt is not built
// with ThreadSanitizer, so the locks and atomics inside it that order a
// job's start after its submission, or a queued call after its post, are
// invisible to the sanitizer, which then reports every value handed over as
// a race. The side that hands over marks what it has written (release) and
// the side that takes over marks that it now sees it (acquire), on an
// address both know. Outside a ThreadSanitizer build all of this is nothing.

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VORLANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORLANE_THREAD_SANITIZER 1
#endif
#endif

#if defined(VORLANE_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace vorlane::handOff {

// Everything this thread did so far happens before what a thread does after
// it acquires `mark`.
inline void release([[maybe_unused]] const void* mark) {
#if defined(VORLANE_THREAD_SANITIZER)
  __tsan_release(const_cast<void*>(mark));
#endif
}

inline void acquire([[maybe_unused]] const void* mark) {
#if defined(VORLANE_THREAD_SANITIZER)
  __tsan_acquire(const_cast<void*>(mark));
#endif
}

// A callable handed to another thread through Qt (a queued call, a timer, a
// connection to an object of another thread): each copy marks its own
// storage once it is made and once each call of it ends, and every use of a
// copy (a call, a copy or move from it, its end) first takes over what was
// marked there. Qt builds its copy where it keeps the call, on the posting
// thread, calls it on the receiving one, and may free it on either.
template <class F>
class Marked {
 public:
  explicit Marked(F f) : f_(std::move(f)) { release(this); }
  Marked(const Marked& other) : f_(takenOver(other).f_) { release(this); }
  Marked(Marked&& other) noexcept(std::is_nothrow_move_constructible_v<F>)
      : f_(std::move(takenOver(other).f_)) {
    release(this);
  }
  Marked& operator=(const Marked&) = delete;
  Marked& operator=(Marked&&) = delete;
  ~Marked() { acquire(this); }

  template <class... Args>
  auto operator()(Args&&... args) -> decltype(std::declval<F&>()(std::forward<Args>(args)...)) {
    acquire(this);
    const Ended ended{this};
    return f_(std::forward<Args>(args)...);
  }
  template <class... Args>
  auto operator()(Args&&... args) const -> decltype(std::declval<const F&>()(std::forward<Args>(args)...)) {
    acquire(this);
    const Ended ended{this};
    return f_(std::forward<Args>(args)...);
  }

 private:
  // Marks the end of a call, however it ends.
  struct Ended {
    const void* mark;
    ~Ended() { release(mark); }
  };

  template <class Self>
  static Self& takenOver(Self& other) {
    acquire(&other);
    return other;
  }

  F f_;
};

template <class F>
Marked<std::decay_t<F>> marked(F&& f) {
  return Marked<std::decay_t<F>>(std::forward<F>(f));
}

}  // namespace vorlane::handOff
