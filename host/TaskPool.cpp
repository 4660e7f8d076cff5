#include "host/TaskPool.h"

#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <thread>

namespace host {

struct TaskPool::Arena {
  // The queuing thread never joins: one slot is kept for it, and tasks only go to the workers.
  explicit Arena(int workers) : arena(workers + 1, 1) {}
  tbb::task_arena arena;
};

int TaskWorkersAvailable(int cap) {
  const int threads = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(threads - 1, 0, std::max(cap, 0));
}

TaskPool::TaskPool(int workers) : workers_(std::max(workers, 1)), arena_(std::make_unique<Arena>(workers_)) {}

TaskPool::~TaskPool() = default;

void TaskPool::Queue(void (*run)(void*), void* argument) {
  arena_->arena.enqueue([run, argument] { run(argument); });
}

}  // namespace host
