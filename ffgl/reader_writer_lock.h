// A reader-writer lock with static initialisation: many threads may hold it shared
// at once, one holds it exclusively. The platform's own (pthread rwlock, Windows
// slim reader-writer lock), since the MinGW runtime the DLL is built with has no
// std::shared_mutex. Never copied; lives for the whole process.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace ffgl {

class ReaderWriterLock {
 public:
  ReaderWriterLock() = default;
  ReaderWriterLock(const ReaderWriterLock&) = delete;
  ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

#if defined(_WIN32)
  void lockShared() { AcquireSRWLockShared(&lock_); }
  void unlockShared() { ReleaseSRWLockShared(&lock_); }
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
#else
  void lockShared() { pthread_rwlock_rdlock(&lock_); }
  void unlockShared() { pthread_rwlock_unlock(&lock_); }
  void lock() { pthread_rwlock_wrlock(&lock_); }
  void unlock() { pthread_rwlock_unlock(&lock_); }

 private:
  pthread_rwlock_t lock_ = PTHREAD_RWLOCK_INITIALIZER;
#endif
};

class SharedHold {
 public:
  explicit SharedHold(ReaderWriterLock& lock) : lock_(lock) { lock_.lockShared(); }
  ~SharedHold() { lock_.unlockShared(); }
  SharedHold(const SharedHold&) = delete;
  SharedHold& operator=(const SharedHold&) = delete;

 private:
  ReaderWriterLock& lock_;
};

class ExclusiveHold {
 public:
  explicit ExclusiveHold(ReaderWriterLock& lock) : lock_(lock) { lock_.lock(); }
  ~ExclusiveHold() { lock_.unlock(); }
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;

 private:
  ReaderWriterLock& lock_;
};

}  // namespace ffgl
