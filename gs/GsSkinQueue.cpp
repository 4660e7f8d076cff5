#include "gs/GsSkinQueue.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gs/GsLayer.h"
#include "host/TaskPool.h"
#include "low/KernelFence.h"

namespace {

constexpr int kDefaultWorkersCap = 3;
constexpr uint32_t kPacketJobs = 64;
// About 40 microseconds of skinning: long enough that handing a packet over costs little beside
// it, short enough that the workers start early in the frame and little is left at its end.
constexpr uint32_t kPacketVertices = 1024;

struct Packet {
  uint32_t count = 0;
  uint32_t vertices = 0;
  GsSkinJob jobs[kPacketJobs];
  GsSkinJobRun runs[kPacketJobs];
};

struct Queue {
  // A process ending in the middle of a frame lets the workers end their packets first.
  ~Queue() {
    for (uint32_t d = done.load(std::memory_order_acquire); d != queued; d = done.load(std::memory_order_acquire)) done.wait(d);
  }

  int workers = -1;  // not chosen yet
  std::unique_ptr<host::TaskPool> pool;
  // Packets are kept for the life of the process; those of the current round are the first
  // `used`, the last of them still open (not handed to a worker) when `open` is set.
  std::vector<std::unique_ptr<Packet>> packets;
  uint32_t used = 0;
  bool open = false;
  uint32_t queued = 0;             // packets handed to workers this round
  std::atomic<uint32_t> done{0};   // of them, those whose jobs have all been written
  uint32_t round = 1;
};
Queue gQueue;

// Whether `job` is the next vertices of the same material as `last`, written right after them.
bool Continues(const GsSkinJob& last, const GsSkinJob& job) {
  const GsSkinStreams& a = last.streams;
  const GsSkinStreams& b = job.streams;
  return last.first + last.count == job.first && last.out + sizeof(GsVertexLit) * last.count == job.out && a.skin == b.skin &&
         a.positions == b.positions && a.normals == b.normals && a.joints == b.joints && a.flags == b.flags && last.uvs == job.uvs &&
         last.u == job.u && last.v == job.v && last.diffuse == job.diffuse && last.specular == job.specular;
}

void RunPacket(const Packet& packet) {
  for (uint32_t i = 0; i < packet.count; ++i) packet.runs[i](packet.jobs[i]);
}

void RunOnWorker(void* argument) {
  RunPacket(*static_cast<const Packet*>(argument));
  gQueue.done.fetch_add(1, std::memory_order_release);
  gQueue.done.notify_one();
}

// GRM3SE_SKIN_WORKERS (0 to 8) chooses the count; else the machine's threads but the frame's own,
// at most three.
int DefaultWorkers() {
  constexpr int kMostWorkers = 8;
  if (const char* text = std::getenv("GRM3SE_SKIN_WORKERS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 0 && n <= kMostWorkers) return static_cast<int>(n);
  }
  return host::TaskWorkersAvailable(kDefaultWorkersCap);
}

int Workers() {
  if (gQueue.workers < 0) gQueue.workers = DefaultWorkers();
  return gQueue.workers;
}

void HandOver(Packet& packet) {
  gQueue.open = false;
  if (gQueue.pool == nullptr) gQueue.pool = std::make_unique<host::TaskPool>(gQueue.workers);
  ++gQueue.queued;
  gQueue.pool->Queue(RunOnWorker, &packet);
}

Packet& OpenPacket() {
  if (gQueue.open) return *gQueue.packets[gQueue.used - 1];
  if (gQueue.used == gQueue.packets.size()) gQueue.packets.push_back(std::make_unique<Packet>());
  Packet& packet = *gQueue.packets[gQueue.used++];
  packet.count = 0;
  packet.vertices = 0;
  gQueue.open = true;
  return packet;
}

}  // namespace

bool Gs_IsSkinningQueued() { return Workers() > 0; }

void Gs_QueueSkinning(const GsSkinJob& job, GsSkinJobRun run) {
  gKernelFenceWait = Gs_FinishSkinning;
  Packet& packet = OpenPacket();
  GsSkinJob* last = packet.count > 0 ? &packet.jobs[packet.count - 1] : nullptr;
  if (last != nullptr && packet.runs[packet.count - 1] == run && Continues(*last, job)) {
    last->count += job.count;
  } else {
    packet.jobs[packet.count] = job;
    packet.runs[packet.count] = run;
    ++packet.count;
  }
  packet.vertices += job.count;
  if (packet.vertices >= kPacketVertices || packet.count == kPacketJobs) HandOver(packet);
}

void Gs_SendSkinning() {
  if (gQueue.open) HandOver(*gQueue.packets[gQueue.used - 1]);
}

void Gs_FinishSkinning() {
  gKernelFenceWait = nullptr;
  if (gQueue.used == 0) return;
  // The packet still open is skinned here, beside the workers' last ones.
  if (gQueue.open) {
    gQueue.open = false;
    RunPacket(*gQueue.packets[gQueue.used - 1]);
  }
  for (uint32_t done = gQueue.done.load(std::memory_order_acquire); done != gQueue.queued;
       done = gQueue.done.load(std::memory_order_acquire)) {
    gQueue.done.wait(done, std::memory_order_acquire);
  }
  gQueue.done.store(0, std::memory_order_relaxed);
  gQueue.queued = 0;
  gQueue.used = 0;
  ++gQueue.round;
}

uint32_t Gs_GetSkinningRound() { return gQueue.round; }

void Gs_SetSkinningWorkers(int workers) {
  Gs_FinishSkinning();
  if (workers < 0) workers = 0;
  if (workers == gQueue.workers) return;
  gQueue.pool.reset();
  gQueue.workers = workers;
}

int Gs_GetSkinningWorkers() { return Workers(); }
