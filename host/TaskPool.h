#pragma once
// Workers on the processor's other cores that run tasks beside the thread queuing them. The
// queuing thread goes on at once; it learns of a task's end only through what the task itself
// records (the callers keep their own counts).
#include <memory>

namespace host {

// How many workers the tasks can have beside the calling thread on this machine: the processor's
// hardware threads but one, at most `cap`, 0 on a single core.
int TaskWorkersAvailable(int cap);

class TaskPool {
 public:
  // A pool of `workers` threads (at least one), started when the first task comes.
  explicit TaskPool(int workers);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  int Workers() const { return workers_; }
  // Runs run(argument) on one of the workers, some time after this call. The caller must not
  // destroy the pool before every task it queued has ended.
  void Queue(void (*run)(void*), void* argument);

 private:
  struct Arena;
  int workers_;
  std::unique_ptr<Arena> arena_;
};

}  // namespace host
